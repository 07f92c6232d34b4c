// Jobs whose stored files were removed for a delete that then kept their rows: another window
// submitted them meanwhile. They would run without their inputs, so they are cancelled. (The
// files cannot wait for the rows: once a row is gone, its files can be neither listed nor removed.)
import { backendClient } from '../data/backendClient';
import { ACTIVE_STATUSES } from '../data/jobModel';
import type { Job } from '../data/records';
import { chunk, ID_CHUNK } from './paging';

/** Cancels those of the jobs that are queued, claimed or running now. */
export async function cancelSubmitted(ids: readonly string[]): Promise<void> {
  for (const slice of chunk(ids, ID_CHUNK)) {
    const { data, error } = await backendClient.from('jobs').select('id, status').in('id', [...slice]);
    if (error) throw error;
    for (const row of (data ?? []) as Pick<Job, 'id' | 'status'>[]) {
      if (!ACTIVE_STATUSES.includes(row.status)) continue;
      const cancelled = await backendClient.rpc('cancel_job', { p_job_id: row.id });
      if (cancelled.error) throw cancelled.error;
    }
  }
}
