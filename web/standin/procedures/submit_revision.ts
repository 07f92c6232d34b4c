import { timeMicros } from '../values';
import { currentVersionAmong, oneOpenVersion } from '../schema';
import type { Row } from '../db';
import { ownJob } from './jobRules';
import { defineProcedure, raise } from './procedure';
import { redoFault, requestFileNames } from './redoRules';

const later = (a: unknown, b: unknown) => (timeMicros(String(a)) ?? 0) > (timeMicros(String(b)) ?? 0);

/**
 * Hands an agent revision's draft to the workers, once everything it carries still holds: its
 * request, its base as the task's current version, each comment as the draft it was when the
 * revision was made, every file copied in, and the chosen worker able to take it. The carried
 * comments are then submitted in it.
 */
export default defineProcedure({
  name: 'submit_revision',
  args: ['p_job'],
  run: ({ p_job }, ctx) => {
    const { db } = ctx;
    const version = ownJob(ctx, p_job);
    if (version.revision_of === null || version.revision_kind !== 'agent' || version.status !== 'draft') {
      raise('22023', `only a draft agent revision can be submitted (this one is ${String(version.status)})`);
    }
    const root = db.find('jobs', 'id', version.revision_of);
    if (!root) raise('P0002', `task of ${String(p_job)} not found`);
    oneOpenVersion(db, root.id, version.id);

    const redo = (version.options as Row | null)?.redo;
    const fault = redoFault(redo, version.builtin_agent, version.base_job_id);
    if (fault) raise('22023', `the revision has no valid redo request: ${fault}`);
    const request = redo as Row;
    if (currentVersionAmong(db.rows('jobs'), root).id !== version.base_job_id) raise('22023', `the revision's base ${String(version.base_job_id)} is no longer current`);

    const comments = (request.comments as Row[]).map((carried) => {
      const row = db.find('job_comments', 'id', carried.id);
      if (!row || row.task_id !== root.id || row.submitted_in !== null) raise('22023', `comment ${String(carried.id)} is not a draft of this task`);
      const names = ((row.files ?? []) as Row[]).map((file) => `_review/${String(row.id)}/${String(file.name)}`);
      const same = row.body === carried.text && names.length === (carried.files as string[]).length && names.every((name) => (carried.files as string[]).includes(name));
      if (!same || later(row.updated_at, version.created_at)) raise('22023', `comment ${String(carried.id)} was edited since the revision was made`);
      return row;
    });

    const inputs = new Set(db.rows('job_artifacts').filter((row) => row.job_id === version.id && row.kind === 'input').map((row) => row.name));
    const missing = requestFileNames(request).filter((name) => !inputs.has(name));
    if (missing.length > 0) raise('22023', `the revision's files are not all copied (${missing.length} missing, first ${missing[0]})`);

    if (version.target_worker_id !== null) {
      const worker = db.find('workers', 'id', version.target_worker_id);
      if (!worker) raise('22023', 'the chosen worker no longer exists');
      const engines = (worker.engines ?? []) as string[];
      if (version.engine !== null && !engines.includes(String(version.engine))) raise('22023', `the chosen worker does not run engine ${String(version.engine)}`);
      const revises = (worker.capabilities as Row | null)?.redo_agents;
      if (!Array.isArray(revises) || !revises.includes(version.builtin_agent)) raise('22023', `the chosen worker does not revise ${String(version.builtin_agent)}`);
    }

    const queued = db.update('jobs', version, { status: 'queued' });
    for (const comment of comments) db.update('job_comments', comment, { submitted_in: version.id });
    return queued;
  },
});
