import { QueryClient, QueryObserver } from '@tanstack/react-query';
import { expect, test } from 'vitest';
import { boundUnshownBytes } from './byteBudget';
import { queryKeys } from './queryKeys';

// Files of 4 bytes each under a budget of 10: two unshown files fit, a third does not.
function cacheOf(budget = 10) {
  const client = new QueryClient({ defaultOptions: { queries: { staleTime: Infinity, gcTime: Infinity } } });
  boundUnshownBytes(client, budget);
  const bytes = (size: number) => async () => new Uint8Array(size);
  /** Shows the file in a screen until the answered function is called. */
  const show = async (key: readonly unknown[], size = 4) => {
    const observer = new QueryObserver(client, { queryKey: key, queryFn: bytes(size) });
    const stop = observer.subscribe(() => undefined);
    await expect.poll(() => observer.getCurrentResult().isSuccess).toBe(true);
    return stop;
  };
  const cached = (...keys: (readonly unknown[])[]) => keys.map((key) => client.getQueryData(key) !== undefined);
  return { client, show, cached, bytes };
}

const [a, b, c] = [queryKeys.artifactBytes('j/output/a.step'), queryKeys.artifactBytes('j/output/b.dxf'), queryKeys.artifactBytes('j/output/c.step')];

test('files no screen shows are dropped past the budget, the longest unused first; shown ones stay', async () => {
  const { show, cached } = cacheOf();
  const stops = [await show(a), await show(b), await show(c)];
  expect(cached(a, b, c)).toEqual([true, true, true]);
  stops[0]!();
  stops[1]!();
  expect(cached(a, b, c)).toEqual([true, true, true]);
  stops[2]!();
  expect(cached(a, b, c)).toEqual([false, true, true]);

  // Shown again, b is the latest used: the next one to leave over the budget is c.
  const again = await show(b);
  again();
  await (await show(a))();
  expect(cached(a, b, c)).toEqual([true, true, false]);
});

test('a file larger than the budget stays while shown and goes when left', async () => {
  const { show, cached } = cacheOf();
  const stop = await show(a, 64);
  expect(cached(a)).toEqual([true]);
  stop();
  expect(cached(a)).toEqual([false]);
});

test('bytes fetched for no screen (bundles, archives) and archive entries count; other queries do not', async () => {
  const { client, show, cached, bytes } = cacheOf();
  const entry = queryKeys.archiveEntryBytes('j/output/bundle.zip', 0);
  await client.fetchQuery({ queryKey: a, queryFn: bytes(4) });
  await client.fetchQuery({ queryKey: entry, queryFn: bytes(4) });
  client.setQueryData(queryKeys.jobArtifacts('j'), new Uint8Array(100));
  expect(cached(a, entry, queryKeys.jobArtifacts('j'))).toEqual([true, true, true]);
  await (await show(b))();
  expect(cached(a, entry, b, queryKeys.jobArtifacts('j'))).toEqual([false, true, true, true]);
});
