// Keeps the cached list of workers current with the user's change feed.
import type { QueryClient } from '@tanstack/react-query';
import { mergeCached, refreshIfFetching } from './cacheMerges';
import { queryKeys } from './queryKeys';
import type { Worker } from './records';

/**
 * Replaces the worker with the same id, or adds an unknown one in name order; needs a cached
 * list. A read of the list in flight is restarted, so its older answer cannot undo the change.
 */
export function applyWorkerRow(client: QueryClient, row: Worker): void {
  mergeCached<readonly Worker[]>(client, queryKeys.workers, (list) => {
    if (!list) return list;
    const known = list.some((worker) => worker.id === row.id);
    return known ? list.map((worker) => (worker.id === row.id ? row : worker)) : [...list, row].sort((a, b) => a.name.localeCompare(b.name));
  });
  refreshIfFetching(client, queryKeys.workers);
}

/** Takes a removed worker out of the cached list; a read of the list in flight is restarted. */
export function removeWorkerRow(client: QueryClient, id: string): void {
  mergeCached<readonly Worker[]>(client, queryKeys.workers, (list) => (list?.some((worker) => worker.id === id) ? list.filter((worker) => worker.id !== id) : list));
  refreshIfFetching(client, queryKeys.workers);
}
