// When a check made on an older version still holds: the part went through every version since
// untouched (no own mark, not named in a revision, the same entry, the same flat bytes).
import type { Job } from '../data/records';
import { baseChain } from '../data/jobModel';

/** One version of the chain as the carry-over sees it. */
export interface MarkVersion {
  id: string;
  no: number;
  /** Part id → its own mark; ids without one are absent. */
  marks: ReadonlyMap<string, { checked: boolean | null; checked_at: string | null }>;
}

export interface CarriedMark {
  fromNo: number;
  /** The check time, or the empty text when the backend gave none. */
  at: string;
}

/** True, false, or undefined while the answer is not known yet. */
export type StepTest = (newer: MarkVersion, older: MarkVersion, id: string) => boolean | undefined;

const ownMark = (version: MarkVersion, id: string) => {
  const checked = version.marks.get(id)?.checked;
  return checked === true || checked === false ? checked : null;
};

/**
 * Part id → the check carried to `current` from the nearest older version that has the part
 * checked. The flats are asked about only once a checked version has been found below, so no
 * flat is downloaded for a part that has nothing to carry.
 */
export function carriedMarks(
  current: MarkVersion,
  bases: readonly MarkVersion[],
  scopeOf: (version: MarkVersion) => ReadonlySet<string> | undefined,
  sameEntry: StepTest,
  sameFlat: StepTest,
): Map<string, CarriedMark> {
  const carried = new Map<string, CarriedMark>();
  if (bases.length === 0) return carried;
  const candidates = new Set<string>();
  for (const base of bases) for (const [id, mark] of base.marks) if (mark.checked === true) candidates.add(id);
  const chain = [current, ...bases];
  const walk = (index: number, id: string): CarriedMark | null => {
    const newer = chain[index]!;
    const older = chain[index + 1];
    if (!older || ownMark(newer, id) !== null) return null;
    const scope = scopeOf(newer);
    if (scope === undefined || scope.has(id) || sameEntry(newer, older, id) !== true) return null;
    const found = ownMark(older, id) === true ? { fromNo: older.no, at: older.marks.get(id)?.checked_at ?? '' } : walk(index + 1, id);
    return found && sameFlat(newer, older, id) === true ? found : null;
  };
  for (const id of candidates) {
    const found = walk(0, id);
    if (found) carried.set(id, found);
  }
  return carried;
}

/** The versions `version` was based on, nearest first, as far as they all succeeded (at most 10). */
export function succeededBaseChain<V extends Pick<Job, 'id' | 'base_job_id' | 'status'>>(version: V, byId: ReadonlyMap<string, V>): V[] {
  const base = version.base_job_id ? byId.get(version.base_job_id) : undefined;
  if (!base) return [];
  const chain = baseChain(base, byId);
  const stop = chain.findIndex((row) => row.status !== 'succeeded');
  return stop < 0 ? chain : chain.slice(0, stop);
}
