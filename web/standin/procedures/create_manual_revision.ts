import { handOutRevisionNo, oneOpenVersion } from '../schema';
import { ownJob } from './jobRules';
import { defineProcedure, raise } from './procedure';

/**
 * A new draft version of the task made by hand from a succeeded version (or the root), numbered
 * by the backend; only while no other version of the task is open. Answers the draft as a set.
 */
export default defineProcedure({
  name: 'create_manual_revision',
  args: ['p_base'],
  run: ({ p_base }, ctx) => {
    const base = ownJob(ctx, p_base);
    const root = base.revision_of === null ? base : ctx.db.find('jobs', 'id', base.revision_of);
    if (!root) raise('P0002', `task of ${String(p_base)} not found`);
    if (base.status !== 'succeeded') raise('22023', `a manual revision starts from a succeeded version (this one is ${String(base.status)})`);
    oneOpenVersion(ctx.db, root.id);
    const { redo: _redo, ...options } = (base.options ?? {}) as Record<string, unknown>;
    const draft = ctx.db.insert('jobs', {
      owner_id: root.owner_id,
      title: root.title,
      instructions: root.instructions,
      builtin_agent: base.builtin_agent,
      engine: base.engine,
      options,
      priority: base.priority,
      revision_of: root.id,
      revision_no: handOutRevisionNo(ctx.db, root),
      revision_kind: 'manual',
      base_job_id: base.id,
      status: 'draft',
    });
    return [draft];
  },
});
