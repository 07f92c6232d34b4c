// The archive entry query keeps apart the entries of one archive that share a path.
import { renderHook, waitFor } from '@testing-library/react';
import { expect, test, vi } from 'vitest';
import { storeWrapper } from '../../tests/storeWrapper';
import { queryKeys } from './queryKeys';
import type { ArchiveEntry } from './archives';

// Each entry's bytes are its index, so the test sees which entry was read.
vi.mock('./archives', async (original) => ({
  ...(await original<object>()),
  extractArchiveEntry: async (_bytes: Uint8Array, entry: ArchiveEntry) => new Uint8Array([entry.index]),
}));

const { useArchiveEntryBytes } = await import('./storedBytes');

test('two entries of one path are read each on its own, not served from the other', async () => {
  const { queryClient, wrapper } = storeWrapper();
  const archive = 'job-1/output/bundle.tar';
  queryClient.setQueryData(queryKeys.artifactBytes(archive), new Uint8Array([0x75]));
  const first: ArchiveEntry = { index: 0, path: 'report.html', size: 10 };
  const second: ArchiveEntry = { index: 1, path: 'report.html', size: 12 };

  const { result, rerender } = renderHook(({ entry }) => useArchiveEntryBytes(archive, entry), { wrapper, initialProps: { entry: first } });
  await waitFor(() => expect(result.current.data && [...result.current.data]).toEqual([0]));
  rerender({ entry: second });
  await waitFor(() => expect(result.current.data && [...result.current.data]).toEqual([1]));
});
