import { ownJob } from './jobRules';
import { defineProcedure, raise } from './procedure';

/** Hands a draft to the workers; only its owner may, and only a draft. */
export default defineProcedure({
  name: 'submit_job',
  args: ['p_job_id'],
  run: ({ p_job_id }, ctx) => {
    const job = ownJob(ctx, p_job_id);
    if (job.status !== 'draft') raise('22023', `only a draft job can be submitted (this one is ${String(job.status)})`);
    return ctx.db.update('jobs', job, { status: 'queued' });
  },
});
