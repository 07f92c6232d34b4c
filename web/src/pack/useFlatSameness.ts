// Byte comparison of flat patterns over the shared file cache, downloading what a computation
// finds missing in batches of at most 8, so a long pack does not open a download per part.
import { useQueries } from '@tanstack/react-query';
import { useAtomValue } from 'jotai';
import { queryClientAtom } from 'jotai-tanstack-query';
import { useCallback, useMemo, useRef, useState, type DependencyList } from 'react';
import { sameBytes } from '../compare';
import { artifactBytesQuery } from '../data/storedBytes';
import { useSameList } from '../ui/useSameList';

export const FLAT_BATCH = 8;

export interface FlatTools {
  /** True or false once both files are cached; undefined (and the paths noted) until then. */
  sameFlats: (a: string, b: string) => boolean | undefined;
  /** Whether the file's download failed. */
  lost: (path: string) => boolean;
}

export interface FlatSameness<T> {
  value: T;
  missing: readonly string[];
  downloading: boolean;
  failed: ReadonlyMap<string, unknown>;
  retry: () => void;
}

/** `dependencies` are compared item by item; their number may change from one render to the next. */
export function useFlatSameness<T>(compute: (tools: FlatTools) => T, dependencies: DependencyList): FlatSameness<T> {
  const client = useAtomValue(queryClientAtom);
  const inputs = useSameList(dependencies);
  const memo = useRef(new Map<string, boolean>());
  const [batch, setBatch] = useState<readonly string[]>([]);
  const [failed, setFailed] = useState<ReadonlyMap<string, unknown>>(new Map());
  const results = useQueries({ queries: batch.map((path) => artifactBytesQuery(path)) }, client);
  const settled = results.every((result) => !result.isPending);
  const batchState = results.map((result) => result.status).join();

  const { value, missing } = useMemo(() => {
    const missing: string[] = [];
    const note = (path: string) => {
      if (!missing.includes(path)) missing.push(path);
    };
    const bytesOf = (path: string) => client.getQueryData<Uint8Array>(artifactBytesQuery(path).queryKey);
    const sameFlats = (a: string, b: string) => {
      const key = JSON.stringify([a, b]);
      const known = memo.current.get(key);
      if (known !== undefined) return known;
      const left = bytesOf(a);
      const right = bytesOf(b);
      if (!left) note(a);
      if (!right) note(b);
      if (!left || !right) return undefined;
      const same = sameBytes(left, right);
      memo.current.set(key, same);
      return same;
    };
    return { value: compute({ sameFlats, lost: (path) => failed.has(path) }), missing };
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [inputs, batch, batchState, failed, client]);

  // Once the batch has settled, its failures join the set and the next batch is chosen.
  if (settled) {
    const newlyFailed = batch.filter((path, i) => results[i]?.isError && !failed.has(path));
    if (newlyFailed.length > 0) {
      const next = new Map(failed);
      batch.forEach((path, i) => results[i]?.isError && next.set(path, results[i]!.error));
      setFailed(next);
    } else {
      const next = missing.filter((path) => !failed.has(path)).slice(0, FLAT_BATCH);
      if (next.join('\n') !== batch.join('\n')) setBatch(next);
    }
  }

  const retry = useCallback(() => {
    const paths = [...failed.keys()];
    setFailed(new Map());
    for (const path of paths) void client.resetQueries({ queryKey: artifactBytesQuery(path).queryKey, exact: true });
  }, [client, failed]);

  return { value, missing, downloading: !settled, failed, retry };
}
