// The compare of two versions of a pack task: each version of the path between them read from
// the shared caches, every step diffed with its own flat answers, and the direct compare told
// which version made each change.
import { useQueries, type UseQueryResult } from '@tanstack/react-query';
import { useAtomValue } from 'jotai';
import { queryClientAtom } from 'jotai-tanstack-query';
import { useCallback, useMemo } from 'react';
import type { Job, JobArtifact } from '../data/records';
import { optionalArtifactBytesQuery } from '../data/storedBytes';
import { jobArtifactsQuery } from '../jobs';
import { refetchFailed, staleRead, type StaleRead } from '../ui/ReadFailed';
import { useSameList } from '../ui/useSameList';
import { comparePath, compareSteps, readPackVersion, stepFlats, type PackVersionRead, type StepFlats } from './packChain';
import { assignMadeBy, diffPacks, unnamedFlatChanges, type ChainStep, type PackChanges, type PackCompareEntry, type PackScope } from './packDiff';
import type { PackEntry } from './packEntries';
import { PACK_FILE, REVISION_FILE } from './packFiles';
import { redoScope, scopeOfRevisionFile } from './scopes';
import { useFlatSameness } from './useFlatSameness';
import { outputsByName } from './visibleOutputs';

export type PackComparison =
  | { kind: 'failed'; error: unknown }
  | { kind: 'loading' }
  | { kind: 'noData'; missing: Job[] }
  | {
      kind: 'ready';
      a: PackVersionRead;
      b: PackVersionRead;
      direct: PackChanges;
      entries: readonly PackCompareEntry[];
      /** The newer version's parts whose flat changed unnamed; null while flats are being compared. */
      unnamed: readonly string[] | null;
      /** No step waits for a flat any more. */
      complete: boolean;
    };

type VersionState =
  | { kind: 'failed'; error: unknown }
  | { kind: 'pending' }
  | { kind: 'noPack' }
  | { kind: 'read'; version: PackVersionRead; entries: Map<string, PackEntry>; scope: PackScope };

const EMPTY_FLATS: ReadonlyMap<string, boolean> = new Map();
const scopeOfOptions = (job: Job): PackScope => ({ named: redoScope(job.options), declared: new Set() });

interface FlatResult {
  steps: (StepFlats | null)[];
  /** The versions (by id) whose flat each waited-for path is. */
  owners: Map<string, Set<string>>;
}

export function usePackComparison({ task, versions, older, newer }: { task: Job; versions: readonly Job[]; older: Job; newer: Job }): { comparison: PackComparison; retry: () => Promise<unknown>; stale: StaleRead | null } {
  const client = useAtomValue(queryClientAtom);
  const path = useMemo(() => {
    const byId = new Map<string, Job>([task, ...versions].map((row) => [row.id, row]));
    return comparePath(older, newer, byId);
  }, [task, versions, older, newer]);
  const steps = useMemo(() => compareSteps(path), [path]);

  const lists = useQueries({ queries: path.map((row) => jobArtifactsQuery(row.id)) }, client);
  const listData = useSameList(lists.map((list) => list.data));
  const outputs = useMemo(
    () => listData.map((list) => (list ? outputsByName(list.filter((artifact: JobArtifact) => artifact.kind === 'output')) : null)),
    [listData],
  );
  const packOf = (i: number) => outputs[i]?.get(PACK_FILE);
  const revisionOf = (i: number) => (path[i]!.id === task.id ? undefined : outputs[i]?.get(REVISION_FILE));
  const fileQuery = (file: JobArtifact | undefined, i: number, role: string) => optionalArtifactBytesQuery(file?.storage_path, `${role}-of:${path[i]!.id}`);
  const packFiles = useQueries({ queries: path.map((_row, i) => fileQuery(packOf(i), i, PACK_FILE)) }, client);
  const revisionFiles = useQueries({ queries: path.map((_row, i) => fileQuery(revisionOf(i), i, REVISION_FILE)) }, client);
  const packBytes = useSameList(packFiles.map((query) => query.data));
  const revisionBytes = useSameList(revisionFiles.map((query) => query.data));
  // A list or file read before stays in use when reading it again fails (told as stale).
  const unread = (query: UseQueryResult<unknown>) => query.isError && query.data === undefined;
  const readErrors = useSameList(path.map((_row, i) => {
    if (unread(lists[i]!)) return lists[i]!.error;
    if (packOf(i) && unread(packFiles[i]!)) return packFiles[i]!.error;
    if (revisionOf(i) && unread(revisionFiles[i]!)) return revisionFiles[i]!.error;
    return null;
  }));

  const states = useMemo(
    () =>
      path.map((job, i): VersionState => {
        const error = readErrors[i];
        if (error) return { kind: 'failed', error };
        const byName = outputs[i];
        if (!byName) return { kind: 'pending' };
        if (!byName.get(PACK_FILE)) return { kind: 'noPack' };
        const bytes = packBytes[i];
        const revisionFile = job.id === task.id ? undefined : byName.get(REVISION_FILE);
        if (!bytes || (revisionFile && !revisionBytes[i])) return { kind: 'pending' };
        const read = readPackVersion(bytes);
        if (!read) return { kind: 'noPack' };
        const report = revisionFile ? scopeOfRevisionFile(new TextDecoder().decode(revisionBytes[i]!)) : null;
        return {
          kind: 'read',
          version: { job, pack: read.pack, text: read.text, notes: read.notes, byName },
          entries: read.entries,
          scope: report ?? scopeOfOptions(job),
        };
      }),
    [path, task.id, outputs, packBytes, revisionBytes, readErrors],
  );

  const flats = useFlatSameness<FlatResult>(
    (tools) => {
      const owners = new Map<string, Set<string>>();
      const result = steps.map((step, k) => {
        const x = states[step.x]!;
        const y = states[step.y]!;
        const maker = states[step.maker]!;
        if (x.kind !== 'read' || y.kind !== 'read' || maker.kind !== 'read') return null;
        const named = new Set([...maker.scope.named, ...maker.scope.declared]);
        const belongs = (filePath: string, side: 'x' | 'y') => {
          const set = owners.get(filePath) ?? new Set<string>();
          owners.set(filePath, set.add(path[side === 'x' ? step.x : step.y]!.id));
        };
        return stepFlats({ entries: x.entries, byName: x.version.byName }, { entries: y.entries, byName: y.version.byName }, named, k > 0, tools, belongs);
      });
      return { steps: result, owners };
    },
    [steps, states],
  );

  const comparison = useMemo((): PackComparison => {
    const last = path.length - 1;
    const ends = [states[0]!, states[last]!];
    const failedEnd = ends.find((state) => state.kind === 'failed');
    if (failedEnd?.kind === 'failed') return { kind: 'failed', error: failedEnd.error };
    for (const [filePath, error] of flats.failed) {
      const owner = flats.value.owners.get(filePath);
      if (owner?.has(older.id) || owner?.has(newer.id)) return { kind: 'failed', error };
    }
    if (states.some((state) => state.kind === 'pending')) return { kind: 'loading' };
    const a = states[0]!;
    const b = states[last]!;
    if (a.kind !== 'read' || b.kind !== 'read') return { kind: 'noData', missing: [a, b].flatMap((state, i) => (state.kind === 'read' ? [] : [i === 0 ? older : newer])) };

    const computed = steps.map((step, k) => {
      const x = states[step.x]!;
      const y = states[step.y]!;
      const maker = states[step.maker]!;
      const answers = flats.value.steps[k];
      if (x.kind !== 'read' || y.kind !== 'read' || maker.kind !== 'read' || !answers || answers.lost) return null;
      return { changes: diffPacks(x.version, y.version, answers.flats, maker.scope), awaiting: answers.awaiting };
    });
    const direct = computed[0]?.changes ?? diffPacks(a.version, b.version, EMPTY_FLATS, b.scope);
    const chain: ChainStep[] = path.length > 2 ? steps.slice(1).map((step, i) => ({ maker: path[step.maker]!.id, changes: computed[i + 1]?.changes ?? null })) : [];
    const entries = path.length > 2 ? assignMadeBy(chain, direct.entries) : direct.entries;
    const newerParts = [...new Set(b.version.pack.parts.map((part) => part.id))];
    const waitingInNewer = computed.some((step) => step?.awaiting.some((id) => newerParts.includes(id)));
    const unnamedSteps = path.length > 2 ? chain.map((step) => step.changes) : [computed[0]?.changes ?? null];
    const unnamed = waitingInNewer ? null : unnamedFlatChanges(unnamedSteps, direct, newerParts);
    const complete = !computed.some((step) => step && step.awaiting.length > 0);
    return { kind: 'ready', a: a.version, b: b.version, direct, entries, unnamed, complete };
  }, [path, states, steps, flats.value, flats.failed, older, newer]);

  const { retry: retryFlats } = flats;
  const retry = useCallback(() => {
    retryFlats();
    return refetchFailed([...lists, ...packFiles, ...revisionFiles]);
  }, [retryFlats, lists, packFiles, revisionFiles]);

  return { comparison, retry, stale: staleRead(...lists, ...packFiles, ...revisionFiles) };
}
