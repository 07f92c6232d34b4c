// Folds changed rows (from the change feeds or from writes that got their row back) into the
// query cache without refetching, so that an older copy never replaces a newer one and a read
// that started before the change cannot overwrite it with its older answer.
import type { QueryClient, QueryKey } from '@tanstack/react-query';
import { isOlderRow, mergeJobIntoList, mergeJobIntoTask, removeJobFromList, removeVersionFromTask } from './jobModel';
import type { Job, JobArtifact, JobEvent, JobListItem, JobQuestion, Task } from './records';
import { queryKeys } from './queryKeys';

/**
 * When a fetch of exactly this key is in flight, cancels it and then reads the key again, so
 * that it answers after the change instead of what it read before. The read is restarted also
 * when no screen shows the key now: it was wanted, and the cancelled read put back the older
 * answer.
 */
export function refreshIfFetching(client: QueryClient, key: QueryKey): void {
  if (client.getQueryState(key)?.fetchStatus !== 'fetching') return;
  void client
    .cancelQueries({ queryKey: key, exact: true })
    .then(() => client.invalidateQueries({ queryKey: key, exact: true, refetchType: 'all' }));
}

/**
 * Puts a merged copy into the cache. An entry marked stale stays stale: it may lack changes
 * that were missed (a feed that was down), and a merge of one row does not bring them back, so
 * the next screen that shows it must still read it.
 */
function putMerged(client: QueryClient, key: QueryKey, data: unknown): void {
  const stale = client.getQueryState(key)?.isInvalidated ?? false;
  client.setQueryData(key, data);
  if (stale) void client.invalidateQueries({ queryKey: key, exact: true, refetchType: 'none' });
}

/**
 * Every write of a changed row into a cached entry goes through here: the merge gets what is
 * cached (undefined when nothing is) and answers what should be; an entry marked stale stays
 * stale (see `putMerged`). Nothing is put when the merge answers the cached value or undefined.
 */
export function mergeCached<T>(client: QueryClient, key: QueryKey, merge: (cached: T | undefined) => T | undefined): void {
  const cached = client.getQueryData<T>(key);
  const next = merge(cached);
  if (next !== undefined && next !== cached) putMerged(client, key, next);
}

/** Puts a new list into the cache when the merge changed it, then restarts a read in flight. */
function replaceList<T>(client: QueryClient, key: QueryKey, merge: (list: T) => T): void {
  const list = client.getQueryData<T>(key);
  if (list !== undefined) {
    const next = merge(list);
    if (next !== list) putMerged(client, key, next);
  }
  refreshIfFetching(client, key);
}

export function applyJobRow(client: QueryClient, row: Job, { inserted = false }: { inserted?: boolean } = {}): void {
  const jobKey = queryKeys.job(row.id);
  const cached = client.getQueryData<Job | null>(jobKey);
  if (!isOlderRow(row, cached)) putMerged(client, jobKey, cached ? { ...cached, ...row } : row);
  refreshIfFetching(client, jobKey);

  const listKey = queryKeys.jobs(row.owner_id);
  const list = client.getQueryData<readonly JobListItem[]>(listKey);
  if (list !== undefined) {
    const merged = mergeJobIntoList(list, row, { inserted });
    // The list cannot place a root it does not hold: read it again.
    if (merged === null) void client.invalidateQueries({ queryKey: listKey, exact: true });
    else if (merged !== list) putMerged(client, listKey, merged);
  }
  refreshIfFetching(client, listKey);

  // An absent task (null: its root is gone) stays absent.
  replaceList<Task | null>(client, queryKeys.task(row.revision_of ?? row.id), (task) => (task ? mergeJobIntoTask(task, row) : task));
}

export function removeJobRow(client: QueryClient, { id, owner_id }: Pick<Job, 'id' | 'owner_id'>): void {
  client.removeQueries({ queryKey: queryKeys.job(id), exact: true });
  client.removeQueries({ queryKey: queryKeys.task(id), exact: true });
  replaceList<readonly JobListItem[]>(client, queryKeys.jobs(owner_id), (list) => removeJobFromList(list, id));
  for (const [key, task] of client.getQueriesData<Task | null>({ queryKey: ['task'] })) {
    if (key.length !== 2 || !task) continue;
    replaceList<Task>(client, key, (cachedTask) => removeVersionFromTask(cachedTask, id));
  }
}

/** Keeps the events in ascending id order; an event already held is not doubled. */
export function applyJobEvent(client: QueryClient, event: JobEvent): void {
  replaceList<readonly JobEvent[]>(client, queryKeys.jobEvents(event.job_id), (list) => {
    if (list.some((held) => held.id === event.id)) return list;
    const after = list.findIndex((held) => held.id > event.id);
    const at = after < 0 ? list.length : after;
    return [...list.slice(0, at), event, ...list.slice(at)];
  });
}

/** Replaces the round with the same id, keeping the rounds in ascending order. */
export function applyJobQuestion(client: QueryClient, round: JobQuestion): void {
  replaceList<readonly JobQuestion[]>(client, queryKeys.jobQuestions(round.job_id), (list) =>
    [...list.filter((held) => held.id !== round.id), round].sort((a, b) => a.round - b.round),
  );
}

/** Appends a file row not yet held. */
export function applyJobArtifact(client: QueryClient, artifact: JobArtifact): void {
  replaceList<readonly JobArtifact[]>(client, queryKeys.jobArtifacts(artifact.job_id), (list) =>
    list.some((held) => held.id === artifact.id) ? list : [...list, artifact],
  );
}
