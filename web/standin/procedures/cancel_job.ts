import { ACTIVE, ownJob } from './jobRules';
import { defineProcedure, raise } from './procedure';

/** Stops a job the workers have; its open question rounds end with it. Only its owner may. */
export default defineProcedure({
  name: 'cancel_job',
  args: ['p_job_id'],
  run: ({ p_job_id }, ctx) => {
    const job = ownJob(ctx, p_job_id);
    if (!ACTIVE.includes(String(job.status))) raise('22023', `only a queued, claimed or running job can be cancelled (this one is ${String(job.status)})`);
    for (const round of ctx.db.rows('job_questions').filter((row) => row.job_id === job.id && row.status === 'open')) {
      ctx.db.update('job_questions', round, { status: 'cancelled' });
    }
    return ctx.db.update('jobs', job, { status: 'cancelled', waiting_until: null, finished_at: ctx.db.clock.now() });
  },
});
