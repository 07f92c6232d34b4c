// The shown version's pack: its pack.json read from the shared file cache and parsed once per download.
import { useMemo } from 'react';
import type { JobArtifact } from '../data/records';
import { useArtifactBytes } from '../data/storedBytes';
import type { FailedRead } from '../ui/ReadFailed';
import { parsePack, type PackDocument } from './packDocument';
import { PACK_FILE } from './packFiles';
import { splitPackNotes, type SplitNotes } from './packNotes';
import { outputsByName } from './visibleOutputs';

export type PackState =
  | { kind: 'none' }
  | { kind: 'loading' }
  | { kind: 'unreadable' }
  /** The file could not be downloaded: nothing is known of what it holds. */
  | { kind: 'failed'; read: FailedRead }
  | { kind: 'ready'; pack: PackDocument; notes: SplitNotes; byName: ReadonlyMap<string, JobArtifact> };

export function usePack(outputs: readonly JobArtifact[]): PackState {
  const byName = useMemo(() => outputsByName(outputs), [outputs]);
  const file = byName.get(PACK_FILE);
  const bytes = useArtifactBytes(file?.storage_path, Boolean(file));
  const parsed = useMemo(() => {
    if (!bytes.data) return null;
    const pack = parsePack(new TextDecoder().decode(bytes.data));
    return pack && { pack, notes: splitPackNotes(pack) };
  }, [bytes.data]);
  if (!file) return { kind: 'none' };
  if (parsed) return { kind: 'ready', ...parsed, byName };
  if (bytes.data) return { kind: 'unreadable' };
  if (bytes.isError) return { kind: 'failed', read: { error: bytes.error, retry: bytes.refetch } };
  return { kind: 'loading' };
}
