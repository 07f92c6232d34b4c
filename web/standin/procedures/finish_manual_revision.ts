import { ownJob } from './jobRules';
import { defineProcedure, raise } from './procedure';

/** A manual draft becomes a succeeded version and the task's current one. */
export default defineProcedure({
  name: 'finish_manual_revision',
  args: ['p_version'],
  run: ({ p_version }, ctx) => {
    const version = ownJob(ctx, p_version);
    if (version.revision_kind !== 'manual' || version.status !== 'draft') {
      raise('22023', `only a draft manual revision can be finished (this one is ${String(version.revision_kind)}, ${String(version.status)})`);
    }
    const root = ctx.db.find('jobs', 'id', version.revision_of);
    if (!root) raise('P0002', `task of ${String(p_version)} not found`);
    const now = ctx.db.clock.now();
    const finished = ctx.db.update('jobs', version, { status: 'succeeded', started_at: now, finished_at: now });
    ctx.db.update('jobs', root, { current_version_id: version.id });
    return finished;
  },
});
