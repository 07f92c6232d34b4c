import { managedWorker } from '../workerRequests';
import { defineProcedure } from './procedure';

/** Removes a worker: its running job fails, its claimed jobs go back to the queue. */
export default defineProcedure({
  name: 'remove_worker',
  args: ['p_worker'],
  run: ({ p_worker }, ctx) => {
    const worker = managedWorker(ctx, p_worker);
    const { db } = ctx;
    for (const job of db.rows('jobs').filter((row) => row.worker_id === worker.id)) {
      if (job.status === 'running') db.update('jobs', job, { status: 'failed', error: 'worker removed', finished_at: db.clock.now() });
      else if (job.status === 'claimed') db.update('jobs', job, { status: 'queued', worker_id: null });
    }
    // The worker's own rows go with it, as the backend's cascading keys remove them.
    for (const table of ['worker_accounts', 'worker_logins', 'worker_auth_requests']) {
      for (const row of db.rows(table).filter((r) => r.worker_id === worker.id)) db.delete(table, row);
    }
    db.delete('workers', worker);
  },
});
