// Rules the job procedures share: the caller's own job, and which statuses count as active.
import type { Row } from '../db';
import { currentVersionAmong } from '../schema';
import { raise, requireUser, type ProcedureContext } from './procedure';

export const ACTIVE = ['queued', 'claimed', 'running'];

/** The job with that id, when the caller owns it; unknown is `P0002`, another user's `42501`. */
export function ownJob(ctx: ProcedureContext, id: unknown): Row {
  const userId = requireUser(ctx);
  const job = ctx.db.find('jobs', 'id', id);
  if (!job) raise('P0002', `job ${String(id)} not found`);
  if (job.owner_id !== userId) raise('42501', 'only the owner of a job may do this', 403);
  return job;
}

/** The task's current version: the chosen one, else the latest succeeded version, else the root. */
export function currentVersionId(ctx: ProcedureContext, root: Row): string {
  return String(currentVersionAmong(ctx.db.rows('jobs'), root).id);
}
