import { ownJob } from './jobRules';
import { defineProcedure, raise } from './procedure';

/** Makes a succeeded version (or the root) the task's current one; only the owner may. */
export default defineProcedure({
  name: 'set_current_version',
  args: ['p_task', 'p_version'],
  run: ({ p_task, p_version }, ctx) => {
    const task = ownJob(ctx, p_task);
    if (task.revision_of !== null) raise('22023', 'the task must be a root job');
    const version = ctx.db.find('jobs', 'id', p_version);
    if (!version || (version.id !== task.id && version.revision_of !== task.id)) raise('22023', 'the version does not belong to this task');
    if (version.status !== 'succeeded') raise('22023', 'only a succeeded version can be made current');
    return ctx.db.update('jobs', task, { current_version_id: version.id });
  },
});
