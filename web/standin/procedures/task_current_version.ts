import { currentVersionId, ownJob } from './jobRules';
import { defineProcedure, raise } from './procedure';

/** The id of the task's current version, as text. */
export default defineProcedure({
  name: 'task_current_version',
  args: ['p_task'],
  run: ({ p_task }, ctx) => {
    const task = ownJob(ctx, p_task);
    if (task.revision_of !== null) raise('22023', 'the task must be a root job');
    return currentVersionId(ctx, task);
  },
});
