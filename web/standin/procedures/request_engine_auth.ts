import { ENGINE_AUTH_ACTIONS } from '../schema';
import { later, managedWorker, replacePending, requireEngine } from '../workerRequests';
import { defineProcedure, raise, requireUser } from './procedure';

/** A worker that has not taken a key request by then lets it lapse. */
export const AUTH_REQUEST_TTL_MS = 10 * 60_000;

const BASE64URL = /^[A-Za-z0-9_-]+$/;

/** A sealed key is two unpadded base64url texts, and comes only with set_key. */
function checkedSealed(action: string, sealed: unknown): unknown {
  if (action !== 'set_key') {
    if (sealed !== null && sealed !== undefined) raise('22023', `${action} takes no sealed key`);
    return null;
  }
  const { enc, ct } = (sealed ?? {}) as { enc?: unknown; ct?: unknown };
  if (typeof enc !== 'string' || typeof ct !== 'string' || !BASE64URL.test(enc) || !BASE64URL.test(ct)) {
    raise('22023', 'set_key needs a sealed key {enc, ct} in unpadded base64url');
  }
  return { enc, ct };
}

/** Asks the worker to change an engine's key or what it runs on; a pending one is replaced. */
export default defineProcedure({
  name: 'request_engine_auth',
  args: ['p_worker', 'p_engine', 'p_action', 'p_sealed'],
  run: ({ p_worker, p_engine, p_action, p_sealed }, ctx) => {
    const worker = managedWorker(ctx, p_worker);
    const engine = requireEngine(worker, p_engine);
    const action = String(p_action);
    if (!(ENGINE_AUTH_ACTIONS as readonly string[]).includes(action)) raise('22023', `unknown action ${action}`);
    const sealed = checkedSealed(action, p_sealed);
    replacePending(ctx.db, 'worker_auth_requests', String(worker.id), engine);
    return ctx.db.insert('worker_auth_requests', {
      worker_id: worker.id,
      engine,
      action,
      sealed,
      requested_by: requireUser(ctx),
      expires_at: later(AUTH_REQUEST_TTL_MS),
    }).id;
  },
});
