// Rules the job procedures share: the caller's own job, and which statuses count as active.
import type { Row } from '../db';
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
  const versions = ctx.db.rows('jobs').filter((row) => row.revision_of === root.id);
  const chosen = root.current_version_id;
  if (chosen === root.id || versions.some((row) => row.id === chosen)) return String(chosen);
  let latest: Row | null = null;
  for (const row of versions) {
    if (row.status === 'succeeded' && (latest === null || Number(row.revision_no ?? 0) > Number(latest.revision_no ?? 0))) latest = row;
  }
  return String((latest ?? root).id);
}
