// What the worker procedures share: finding a worker the caller may manage, and the rule that a
// worker has at most one pending request per engine (a new one replaces the old).
import type { Database, Row } from './db';
import { raise, requireUser, type ProcedureContext } from './procedures/procedure';

export const PENDING = ['requested', 'running'];

export const isPending = (row: Row) => PENDING.includes(String(row.status));

/** Time `ms` from now, as the database stores it. */
export function later(ms: number): string {
  return new Date(Date.now() + ms).toISOString();
}

/** The worker row when the caller owns it or is an administrator; gone → P0002, else 42501. */
export function managedWorker(ctx: ProcedureContext, workerId: unknown): Row {
  const userId = requireUser(ctx);
  const worker = ctx.db.find('workers', 'id', String(workerId ?? '').toLowerCase());
  if (!worker) raise('P0002', 'worker not found', 404);
  if (!ctx.caller.admin && worker.owner_id !== userId) raise('42501', 'not your worker', 403);
  return worker;
}

/** A request row (sign-in or key change) on a worker the caller manages. */
export function managedRequest(ctx: ProcedureContext, table: 'worker_logins' | 'worker_auth_requests', id: unknown): Row {
  const row = ctx.db.find(table, 'id', String(id ?? '').toLowerCase());
  if (!row) raise('P0002', 'request not found', 404);
  managedWorker(ctx, row.worker_id);
  return row;
}

/** The engine must be one the worker runs. */
export function requireEngine(worker: Row, engine: unknown): string {
  const engines = Array.isArray(worker.engines) ? (worker.engines as string[]) : [];
  if (typeof engine !== 'string' || !engines.includes(engine)) raise('22023', `the worker does not run the engine ${String(engine)}`);
  return engine;
}

/** Cancels the pending requests of this worker and engine before a new one is made. */
export function replacePending(db: Database, table: 'worker_logins' | 'worker_auth_requests', workerId: string, engine: string): void {
  for (const row of db.rows(table).filter((r) => r.worker_id === workerId && r.engine === engine && isPending(r))) {
    db.update(table, row, { status: 'cancelled' });
  }
}

/** Cancels a request that is still pending; a finished one is left alone. */
export function cancelIfPending(db: Database, table: 'worker_logins' | 'worker_auth_requests', row: Row): void {
  if (isPending(row)) db.update(table, row, { status: 'cancelled' });
}
