// Which version of a task the job page shows, and which two it compares: read from the URL's
// `v` and `compare` keys on every render.
import type { CompareSide, Showing } from '../compare';
import { currentVersionOf, revisionNo, versionByNo } from '../data/jobModel';
import type { Job } from '../data/records';
import { pickCompareVersion } from '../quote';

// One to nine decimal digits; anything else counts as absent.
const REVISION_NUMBER = /^[0-9]{1,9}$/;

/** The revision number under the key, or null when the key is absent or holds no revision number. */
export function readRevisionParam(params: URLSearchParams, key = 'v'): number | null {
  const value = params.get(key);
  return value !== null && REVISION_NUMBER.test(value) ? Number(value) : null;
}

/** The version named by `v`, else the version being edited, else the task's current version. */
export function shownVersionOf(task: Job, versions: readonly Job[], params: URLSearchParams, editingId: string | null): Job {
  const n = readRevisionParam(params);
  const named = n === null ? undefined : versionByNo(task, versions, n);
  if (named) return named;
  const edited = editingId === null ? undefined : [task, ...versions].find((row) => row.id === editingId);
  return edited ?? currentVersionOf(task, versions);
}

/** The agents whose versions can be compared side by side. */
export const COMPARE_AGENTS: readonly string[] = ['tavelo', 'tobin'];

export function canCompare(candidates: readonly Job[], shown: Job): boolean {
  return candidates.length >= 2 && candidates.some((row) => row.id === shown.id);
}

export type { CompareSide, Showing };

export interface ComparedPair {
  /** The shown version and the one compared with it. */
  first: Job;
  second: Job;
  older: Job;
  newer: Job;
  /** Names the pair whatever its order: the two ids, older first, joined by ":". */
  key: string;
  showing: Showing;
  /** How the version bar marks the pair. */
  bar: { shown: string; against: string };
}

/**
 * The pair being compared: the shown version with the candidate numbered `compare`; none when
 * that is the shown version itself, is no candidate, or the shown version is none.
 */
export function comparedPair(candidates: readonly Job[], shown: Job, compare: number | null, swappedKey: string | null): ComparedPair | null {
  if (compare === null || !candidates.some((row) => row.id === shown.id)) return null;
  const second = candidates.find((row) => revisionNo(row) === compare && row.id !== shown.id);
  if (!second) return null;
  const [older, newer] = revisionNo(second) < revisionNo(shown) ? [second, shown] : [shown, second];
  const key = `${older.id}:${newer.id}`;
  const showing: Showing = swappedKey === key ? 'older' : 'newer';
  const [barShown, against] = showing === 'newer' ? [newer, older] : [older, newer];
  return { first: shown, second, older, newer, key, showing, bar: { shown: barShown.id, against: against.id } };
}

/** The URL keys that start a compare of the shown version, or null when it has no partner. */
export function startCompare(shown: Job, candidates: readonly Job[]): { v: number; compare: number } | null {
  const partner = pickCompareVersion(shown, candidates);
  return partner ? { v: revisionNo(shown), compare: revisionNo(partner) } : null;
}

/** The URL keys after a version is picked for one side: picking the other side's version swaps them. */
export function pickForSide(pair: Pick<ComparedPair, 'first' | 'second'>, side: CompareSide, n: number): { v: number; compare: number } {
  const first = revisionNo(pair.first);
  const second = revisionNo(pair.second);
  if (side === 'first') return n === second ? { v: second, compare: first } : { v: n, compare: second };
  return n === first ? { v: second, compare: first } : { v: first, compare: n };
}
