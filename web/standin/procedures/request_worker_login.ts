import { managedWorker, replacePending, requireEngine } from '../workerRequests';
import { defineProcedure, requireUser } from './procedure';

/** Asks the worker to run an engine's sign-in; a pending one of the same engine is replaced. */
export default defineProcedure({
  name: 'request_worker_login',
  args: ['p_worker', 'p_engine'],
  run: ({ p_worker, p_engine }, ctx) => {
    const worker = managedWorker(ctx, p_worker);
    const engine = requireEngine(worker, p_engine);
    replacePending(ctx.db, 'worker_logins', String(worker.id), engine);
    return ctx.db.insert('worker_logins', { worker_id: worker.id, engine, requested_by: requireUser(ctx) }).id;
  },
});
