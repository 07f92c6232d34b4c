// Files are the largest things the query cache holds. While a screen shows a file its bytes stay;
// once none does, they are kept only within a budget of bytes, the longest unused going first,
// so that leaving pages of large models and drawings gives their memory back, and a page left a
// moment ago still opens without downloading its files again.
import type { Query, QueryClient } from '@tanstack/react-query';
import { queryKeys } from './queryKeys';

/** The bytes of files that no screen shows, kept for going back to them. */
export const UNSHOWN_BYTES_BUDGET = 64 * 1024 * 1024;

const BYTE_KEYS: ReadonlySet<unknown> = new Set([queryKeys.artifactBytes('')[0], queryKeys.archiveEntryBytes('', 0)[0]]);

const sizeOf = (query: Query) => {
  const data: unknown = query.state.data;
  return ArrayBuffer.isView(data) ? data.byteLength : 0;
};

/** Holds the unshown file bytes of the client's cache within `budget`; answers the unsubscribe. */
export function boundUnshownBytes(client: QueryClient, budget = UNSHOWN_BYTES_BUDGET): () => void {
  const cache = client.getQueryCache();
  // The unshown queries of file bytes, the longest unused first.
  const unshown = new Map<string, Query>();
  const trim = () => {
    let total = 0;
    for (const query of unshown.values()) total += sizeOf(query);
    for (const query of unshown.values()) {
      if (total <= budget) break;
      total -= sizeOf(query);
      unshown.delete(query.queryHash);
      cache.remove(query);
    }
  };
  return cache.subscribe((event) => {
    const { query } = event;
    if (!BYTE_KEYS.has(query.queryKey[0])) return;
    if (event.type === 'removed') {
      unshown.delete(query.queryHash);
      return;
    }
    if (event.type !== 'observerRemoved' && event.type !== 'observerAdded' && event.type !== 'updated' && event.type !== 'added') return;
    unshown.delete(query.queryHash);
    // A fetch in flight is its caller's; it is counted once it has settled.
    if (query.getObserversCount() > 0 || query.state.fetchStatus === 'fetching') return;
    unshown.set(query.queryHash, query);
    trim();
  });
}
