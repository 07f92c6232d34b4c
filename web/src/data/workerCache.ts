// Keeps the cached list of workers current with the user's change feed.
import type { QueryClient } from '@tanstack/react-query';
import { refreshIfFetching } from './cacheMerges';
import { queryKeys } from './queryKeys';
import type { Worker } from './records';

/**
 * Replaces the worker with the same id, or adds an unknown one in name order; needs a cached
 * list. A read of the list in flight is restarted, so its older answer cannot undo the change.
 */
export function applyWorkerRow(client: QueryClient, row: Worker): void {
  const list = client.getQueryData<readonly Worker[]>(queryKeys.workers);
  if (list) {
    const known = list.some((worker) => worker.id === row.id);
    const next = known
      ? list.map((worker) => (worker.id === row.id ? row : worker))
      : [...list, row].sort((a, b) => a.name.localeCompare(b.name));
    client.setQueryData(queryKeys.workers, next);
  }
  refreshIfFetching(client, queryKeys.workers);
}
