// What the change feeds do with each change: which merge a row goes through.
import type { QueryClient } from '@tanstack/react-query';
import { applyJobArtifact, applyJobEvent, applyJobQuestion, applyJobRow, removeJobRow } from '../data/cacheMerges';
import { FINISHED_STATUSES } from '../data/jobModel';
import { queryKeys } from '../data/queryKeys';
import type { Job, JobArtifact, JobEvent, JobQuestion, Worker } from '../data/records';
import { applyWorkerRow, removeWorkerRow } from '../data/workerCache';

/** A change as the client library hands it over (rows as plain objects). */
export interface RowChange<T> {
  eventType: 'INSERT' | 'UPDATE' | 'DELETE';
  new: Partial<T>;
  old: Partial<T>;
}

/** A change of one of the user's jobs. A delete carries only the old row's key. */
export function onUserJobChange(client: QueryClient, userId: string, change: RowChange<Job>): void {
  if (change.eventType === 'DELETE') {
    if (change.old.id) removeJobRow(client, { id: change.old.id, owner_id: userId });
    return;
  }
  const row = change.new as Job;
  applyJobRow(client, row, { inserted: change.eventType === 'INSERT' });
  // A finished job may have left suggestions for the organisation's library.
  if (FINISHED_STATUSES.includes(row.status)) void client.invalidateQueries({ queryKey: queryKeys.suggestions, exact: true });
}

/** A worker's change; a delete carries only the old row's key. */
export function onWorkerChange(client: QueryClient, change: RowChange<Worker>): void {
  if (change.eventType !== 'DELETE') applyWorkerRow(client, change.new as Worker);
  else if (change.old.id) removeWorkerRow(client, change.old.id);
}

export const onJobEvent = (client: QueryClient, change: RowChange<JobEvent>) => applyJobEvent(client, change.new as JobEvent);
export const onJobArtifact = (client: QueryClient, change: RowChange<JobArtifact>) => applyJobArtifact(client, change.new as JobArtifact);
export function onJobQuestion(client: QueryClient, change: RowChange<JobQuestion>): void {
  if (change.eventType !== 'DELETE') applyJobQuestion(client, change.new as JobQuestion);
}
