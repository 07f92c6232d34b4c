// The marks controller of one pack version: its own marks, and the checks carried over from the
// versions it was based on. Nothing is read below the farthest base that could carry a check.
import { useMutationState, useQueries, type UseQueryResult } from '@tanstack/react-query';
import { useAtomValue } from 'jotai';
import { queryClientAtom } from 'jotai-tanstack-query';
import { useCallback, useMemo } from 'react';
import { revisionNo } from '../data/jobModel';
import { mutationKeys } from '../data/mutationKeys';
import type { Job, JobArtifact } from '../data/records';
import { optionalArtifactBytesQuery } from '../data/storedBytes';
import { jobArtifactsQuery } from '../jobs';
import { userIdAtom } from '../state/session';
import { useSameList } from '../ui/useSameList';
import { carriedMarks, succeededBaseChain, type CarriedMark, type MarkVersion } from './carriedMarks';
import { readPackVersion } from './packChain';
import type { PackEntry } from './packEntries';
import type { PackDocument } from './packDocument';
import { PACK_FILE, REVISION_FILE } from './packFiles';
import { packReviewsQuery, setPackMarkAtom, usePackReviews, type PackReviewMark, type SetMarkRequest } from './packReviews';
import { redoScope, revisionScope } from './scopes';
import { useFlatSameness } from './useFlatSameness';
import { outputsByName } from './visibleOutputs';
import { refetchFailed, staleRead, type StaleRead } from '../ui/ReadFailed';
import type { Refetch } from '../ui/useRefresh';

export const PACK_AGENT = 'tobin';

export interface PartMark {
  checked: boolean;
  own: boolean | null;
  at: string | null;
  carried: CarriedMark | null;
}

export interface PackMarks {
  ready: boolean;
  failed: boolean;
  /** The marks' reads that failed again while the marks read before stay shown. */
  stale?: StaleRead | null;
  pending: boolean;
  /** Asks the failed reads again; answers the first that failed again, else the first answer. */
  retry: Refetch;
  of: (partId: string) => PartMark | undefined;
  total: number;
  checked: number;
  editable: boolean;
  saving: ReadonlySet<string>;
  set: (partId: string, checked: boolean) => Promise<PackReviewMark>;
}

type MarkRows = Map<string, { checked: boolean | null; checked_at: string | null }>;

const rowsByPart = (rows: readonly PackReviewMark[]): MarkRows => new Map(rows.map((row) => [row.part_id, { checked: row.checked, checked_at: row.checked_at }]));

// Parsed once per downloaded buffer: the cache hands out the same bytes to every reader.
const scopeOfBytes = new WeakMap<Uint8Array, Set<string> | null>();
const decode = (bytes: Uint8Array) => new TextDecoder().decode(bytes);

/** A version's entries, read as the compare reads them: none unless its pack is readable, so nothing is carried through it. */
function entriesOf(bytes: Uint8Array): Map<string, PackEntry> | null {
  return readPackVersion(bytes)?.entries ?? null;
}

function revisionScopeOf(bytes: Uint8Array): Set<string> | null {
  if (!scopeOfBytes.has(bytes)) scopeOfBytes.set(bytes, revisionScope(decode(bytes)));
  return scopeOfBytes.get(bytes)!;
}

/**
 * The deepest chain index at which a base has checked one of the shown pack's parts that the
 * current version leaves unmarked, plus one. A check on an id the pack does not hold reads nothing.
 */
export function markDepth(own: MarkRows, bases: readonly MarkRows[], partIds: readonly string[]): number {
  let depth = 0;
  bases.forEach((marks, index) => {
    for (const id of partIds) {
      const ownChecked = own.get(id)?.checked;
      if (marks.get(id)?.checked === true && (ownChecked === undefined || ownChecked === null)) depth = Math.max(depth, index + 1);
    }
  });
  return depth;
}

const failedWithoutData = (query: UseQueryResult<unknown>) => query.isError && query.data === undefined;

export function usePackMarks({ task, versions, job, pack }: { task: Job; versions: readonly Job[]; job: Job; pack: PackDocument | null }): PackMarks {
  const client = useAtomValue(queryClientAtom);
  const userId = useAtomValue(userIdAtom);
  const { mutateAsync } = useAtomValue(setPackMarkAtom);
  const enabled = pack !== null;

  const own = usePackReviews(job.id, enabled);
  const partIds = useMemo(() => [...new Set((pack?.parts ?? []).map((part) => part.id))], [pack]);
  const bases = useMemo(() => {
    const byId = new Map<string, Job>([task, ...versions].map((row) => [row.id, row]));
    return succeededBaseChain(job, byId);
  }, [task, versions, job]);
  const baseReviews = useQueries({ queries: bases.map((base) => ({ ...packReviewsQuery(base.id), enabled })) }, client);
  const basesRead = baseReviews.every((query) => query.data !== undefined);
  const ownRows = useMemo(() => (own.data ? rowsByPart(own.data) : null), [own.data]);
  const baseData = useSameList(baseReviews.map((query) => query.data));
  const baseRows = useMemo(() => baseData.map((rows) => (rows ? rowsByPart(rows) : new Map())) as MarkRows[], [baseData]);
  const depth = ownRows && basesRead ? markDepth(ownRows, baseRows, partIds) : 0;

  // The versions in play: the current one and the first `depth` bases.
  const inPlay = useMemo(() => (depth > 0 ? [job, ...bases.slice(0, depth)] : []), [depth, job, bases]);
  const lists = useQueries({ queries: inPlay.map((row) => jobArtifactsQuery(row.id)) }, client);
  const outputs = lists.map((list) => (list.data ? outputsByName(list.data.filter((a: JobArtifact) => a.kind === 'output')) : null));
  const fileOf = (index: number, name: string) => outputs[index]?.get(name);
  const packFiles = useQueries({ queries: inPlay.map((row, i) => optionalArtifactBytesQuery(fileOf(i, PACK_FILE)?.storage_path, `${PACK_FILE}-of:${row.id}`)) }, client);
  // The farthest version's scope is never needed: nothing lies below it.
  const revisionFiles = useQueries(
    {
      queries: inPlay.map((row, i) => {
        const file = i < inPlay.length - 1 ? fileOf(i, REVISION_FILE) : undefined;
        return optionalArtifactBytesQuery(file?.storage_path, `${REVISION_FILE}-of:${row.id}`);
      }),
    },
    client,
  );

  const chainVersions: MarkVersion[] = useMemo(
    () => inPlay.map((row, i) => ({ id: row.id, no: revisionNo(row), marks: i === 0 ? (ownRows ?? new Map()) : baseRows[i - 1]! })),
    [inPlay, ownRows, baseRows],
  );
  const packBytes = packFiles.map((query) => query.data);
  const revisionBytes = revisionFiles.map((query) => query.data);
  const outputsKey = lists.map((list) => list.dataUpdatedAt).join();

  const flats = useFlatSameness(
    ({ sameFlats }) => {
      if (chainVersions.length < 2) return new Map<string, CarriedMark>();
      const index = new Map(chainVersions.map((version, i) => [version.id, i]));
      const entries = (version: MarkVersion) => {
        const bytes = packBytes[index.get(version.id)!];
        return bytes ? entriesOf(bytes) : null;
      };
      const scopeOf = (version: MarkVersion) => {
        const i = index.get(version.id)!;
        const row = inPlay[i]!;
        if (!outputs[i]) return undefined;
        if (!fileOf(i, REVISION_FILE)) return redoScope(row.options);
        const bytes = revisionBytes[i];
        if (!bytes) return revisionFiles[i]?.isError ? redoScope(row.options) : undefined;
        return revisionScopeOf(bytes) ?? redoScope(row.options);
      };
      const sameEntry = (newer: MarkVersion, older: MarkVersion, id: string) => {
        const a = entries(newer)?.get(id);
        const b = entries(older)?.get(id);
        return a !== undefined && b !== undefined && a.json === b.json;
      };
      const sameFlat = (newer: MarkVersion, older: MarkVersion, id: string) => {
        const a = entries(newer)?.get(id)?.flat;
        const b = entries(older)?.get(id)?.flat;
        const pathA = a ? fileOf(index.get(newer.id)!, a)?.storage_path : undefined;
        const pathB = b ? fileOf(index.get(older.id)!, b)?.storage_path : undefined;
        if (!pathA || !pathB) return false;
        return sameFlats(pathA, pathB);
      };
      return carriedMarks(chainVersions[0]!, chainVersions.slice(1), scopeOf, sameEntry, sameFlat);
    },
    // eslint-disable-next-line react-hooks/exhaustive-deps
    [chainVersions, outputsKey, ...packBytes, ...revisionBytes, ...revisionFiles.map((query) => query.isError)],
  );

  const marks = useMemo(() => {
    const byId = new Map<string, PartMark>();
    if (!ownRows) return byId;
    for (const id of partIds) {
      const ownChecked = ownRows.get(id)?.checked;
      const ownMark = ownChecked === true || ownChecked === false ? ownChecked : null;
      const carried = ownMark === null ? (flats.value.get(id) ?? null) : null;
      byId.set(id, { own: ownMark, carried, checked: ownMark === true || carried !== null, at: ownMark === true ? (ownRows.get(id)?.checked_at ?? null) : null });
    }
    return byId;
  }, [ownRows, partIds, flats.value]);

  const files = [...lists, ...packFiles, ...revisionFiles];
  // A file query is disabled until its list names the file; only a named file is waited for.
  const neededFiles = [
    ...packFiles.filter((_query, i) => fileOf(i, PACK_FILE) !== undefined),
    ...revisionFiles.filter((_query, i) => i < inPlay.length - 1 && fileOf(i, REVISION_FILE) !== undefined),
  ];
  const failed =
    failedWithoutData(own) ||
    baseReviews.some(failedWithoutData) ||
    (depth > 0 && files.some(failedWithoutData)) ||
    flats.missing.some((path) => flats.failed.has(path));
  const pending =
    own.data === undefined ||
    baseReviews.some((query) => query.isPending) ||
    (depth > 0 && (lists.some((query) => query.isPending) || neededFiles.some((query) => query.isPending))) ||
    flats.downloading ||
    flats.missing.some((path) => !flats.failed.has(path));

  const savingIds = useMutationState(
    {
      filters: { mutationKey: mutationKeys.packReviews.set, status: 'pending' },
      select: (mutation) => {
        const request = mutation.state.variables as SetMarkRequest | undefined;
        return request?.jobId === job.id ? request.partId : null;
      },
    },
    client,
  );
  const savingKey = JSON.stringify(savingIds.filter((id) => id !== null));
  const saving = useMemo(() => new Set<string>(JSON.parse(savingKey) as string[]), [savingKey]);

  const retry = useCallback(() => {
    flats.retry();
    return refetchFailed([own, ...baseReviews, ...(depth > 0 ? files : [])]);
  }, [flats, own, baseReviews, depth, files]);

  const set = useCallback((partId: string, checked: boolean) => mutateAsync({ jobId: job.id, partId, checked }), [mutateAsync, job.id]);

  const editable = userId !== undefined && userId === job.owner_id && job.status === 'succeeded' && job.builtin_agent === PACK_AGENT;
  return {
    ready: ownRows !== null,
    failed,
    stale: staleRead(own, ...baseReviews),
    pending,
    retry,
    of: (partId) => marks.get(partId),
    total: partIds.length,
    checked: partIds.filter((id) => marks.get(id)?.checked).length,
    editable,
    saving,
    set,
  };
}
