import { QueryObserver } from '@tanstack/react-query';
import { afterEach, expect, test, vi } from 'vitest';
import { queryClient } from './queryClient';
import { queryKeys } from './queryKeys';

afterEach(() => queryClient.clear());

test('the window regaining focus refetches stale queries, never file bytes', async () => {
  queryClient.mount(); // as the query provider does
  const jobs = vi.fn(async () => []);
  const bytes = vi.fn(async () => new Uint8Array([1]));
  const observers = [
    new QueryObserver(queryClient, { queryKey: queryKeys.jobs('u1'), queryFn: jobs }),
    new QueryObserver(queryClient, { queryKey: queryKeys.artifactBytes('j/output/a.step'), queryFn: bytes }),
  ];
  const stops = observers.map((observer) => observer.subscribe(() => undefined));
  await vi.waitFor(() => expect(observers.every((observer) => observer.getCurrentResult().isSuccess)).toBe(true));
  expect(jobs).toHaveBeenCalledTimes(1);
  expect(bytes).toHaveBeenCalledTimes(1);

  // Still fresh: focus changes nothing.
  window.dispatchEvent(new Event('focus'));
  expect(jobs).toHaveBeenCalledTimes(1);

  // Past the 30 s staleness the window's focus alone (no visibility change) refetches.
  const longAgo = { updatedAt: Date.now() - 31_000 };
  queryClient.setQueryData(queryKeys.jobs('u1'), [], longAgo);
  queryClient.setQueryData(queryKeys.artifactBytes('j/output/a.step'), new Uint8Array([1]), longAgo);
  window.dispatchEvent(new Event('focus'));
  await vi.waitFor(() => expect(jobs).toHaveBeenCalledTimes(2));
  expect(bytes).toHaveBeenCalledTimes(1);
  stops.forEach((stop) => stop());
  queryClient.unmount();
});

test('per-key defaults', () => {
  const options = (key: readonly unknown[]) => queryClient.defaultQueryOptions({ queryKey: key });
  expect(options(queryKeys.jobs('u1'))).toMatchObject({ staleTime: 30_000, retry: 1 });
  expect(options(queryKeys.archiveEntries('p'))).toMatchObject({ staleTime: Infinity, gcTime: 600_000, retry: false });
  expect(options(queryKeys.artifactBytes('p'))).toMatchObject({ staleTime: Infinity, gcTime: 600_000, retry: 1 });
  expect(options(queryKeys.workers)).toMatchObject({ refetchInterval: 60_000 });
  expect(options(queryKeys.builtinAgents)).toMatchObject({ staleTime: 300_000 });
});
