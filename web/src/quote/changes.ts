// What differs between the saved document and the one being edited, leaf by leaf, with list rows
// matched by their identity so that a moved or removed row is reported as such.
import { rowKeyOf } from './paths';
import type { Doc, Draft, Pricing } from './records';

/** JSON text with every object's keys sorted; "" for undefined. */
export function sortedJson(value: unknown): string {
  if (value === undefined) return '';
  return JSON.stringify(value, (_key, member: unknown) => {
    if (typeof member !== 'object' || member === null || Array.isArray(member)) return member;
    const sorted: Record<string, unknown> = {};
    for (const key of Object.keys(member).sort()) sorted[key] = (member as Record<string, unknown>)[key];
    return sorted;
  });
}

export interface RowMatch {
  pairs: [number, number][];
  removed: number[];
  added: number[];
}

/**
 * Matches rows by key first and by whole content second, keeping order on both sides; rows left
 * between two matches are paired by the similar function, or by position without one.
 */
export function matchRows<T>(
  older: readonly T[],
  newer: readonly T[],
  keyOf: (row: T) => string,
  similar?: (a: T, b: T) => boolean,
): RowMatch {
  const n = older.length;
  const m = newer.length;
  const oldKeys = older.map(keyOf);
  const newKeys = newer.map(keyOf);
  // Every row keeps its key in its place (an edit of a value that names no row): a key's score
  // outweighs all the exact matches together, so the only best match pairs each row with itself.
  if (n === m && oldKeys.every((key, i) => key === newKeys[i])) {
    return { pairs: oldKeys.map((_, i) => [i, i] as [number, number]), removed: [], added: [] };
  }
  const oldJson = older.map(sortedJson);
  const newJson = newer.map(sortedJson);
  const d = Math.min(n, m) + 1;
  const score = (i: number, j: number) =>
    oldKeys[i] !== newKeys[j] ? 0 : d + (oldJson[i] === newJson[j] ? 1 : 0);

  const best = Array.from({ length: n + 1 }, () => new Array<number>(m + 1).fill(0));
  for (let i = n - 1; i >= 0; i -= 1) {
    for (let j = m - 1; j >= 0; j -= 1) {
      const s = score(i, j);
      best[i]![j] = Math.max(best[i + 1]![j]!, best[i]![j + 1]!, s > 0 ? best[i + 1]![j + 1]! + s : 0);
    }
  }

  const result: RowMatch = { pairs: [], removed: [], added: [] };
  let pendingOld: number[] = [];
  let pendingNew: number[] = [];
  const settle = () => {
    settlePending(pendingOld, pendingNew, similar && ((a, b) => similar(older[a]!, newer[b]!)), result);
    pendingOld = [];
    pendingNew = [];
  };
  let i = 0;
  let j = 0;
  while (i < n || j < m) {
    const s = i < n && j < m ? score(i, j) : 0;
    if (s > 0 && best[i]![j] === best[i + 1]![j + 1]! + s) {
      settle();
      result.pairs.push([i, j]);
      i += 1;
      j += 1;
    } else if (i < n && (j >= m || best[i + 1]![j]! >= best[i]![j + 1]!)) {
      pendingOld.push(i);
      i += 1;
    } else {
      pendingNew.push(j);
      j += 1;
    }
  }
  settle();
  result.pairs.sort((a, b) => a[0] - b[0]);
  result.removed.sort((a, b) => a - b);
  result.added.sort((a, b) => a - b);
  return result;
}

function settlePending(
  older: readonly number[],
  newer: readonly number[],
  similar: ((a: number, b: number) => boolean) | undefined,
  result: RowMatch,
): void {
  const pairedOld = new Set<number>();
  const pairedNew = new Set<number>();
  const pair = (a: number, b: number) => {
    result.pairs.push([a, b]);
    pairedOld.add(a);
    pairedNew.add(b);
  };
  if (similar) {
    const lcs = Array.from({ length: older.length + 1 }, () => new Array<number>(newer.length + 1).fill(0));
    for (let x = older.length - 1; x >= 0; x -= 1) {
      for (let y = newer.length - 1; y >= 0; y -= 1) {
        lcs[x]![y] = similar(older[x]!, newer[y]!)
          ? lcs[x + 1]![y + 1]! + 1
          : Math.max(lcs[x + 1]![y]!, lcs[x]![y + 1]!);
      }
    }
    let x = 0;
    let y = 0;
    while (x < older.length && y < newer.length) {
      if (similar(older[x]!, newer[y]!)) {
        pair(older[x]!, newer[y]!);
        x += 1;
        y += 1;
      } else if (lcs[x + 1]![y]! >= lcs[x]![y + 1]!) {
        x += 1;
      } else {
        y += 1;
      }
    }
  } else {
    for (let k = 0; k < Math.min(older.length, newer.length); k += 1) pair(older[k]!, newer[k]!);
  }
  for (const a of older) if (!pairedOld.has(a)) result.removed.push(a);
  for (const b of newer) if (!pairedNew.has(b)) result.added.push(b);
}

const isContainer = (value: unknown): value is Record<string, unknown> | unknown[] =>
  typeof value === 'object' && value !== null;

function addLeaves(value: unknown, path: string, into: Set<string>): void {
  if (!isContainer(value) || Object.keys(value).length === 0) {
    into.add(path);
    return;
  }
  for (const [key, member] of Object.entries(value)) addLeaves(member, `${path}.${key}`, into);
}

function compare(a: unknown, b: unknown, path: string, into: Set<string>): void {
  // An edit shares what it left alone with the document it came from.
  if (a === b) return;
  if (a === undefined || b === undefined) {
    addLeaves(a === undefined ? b : a, path, into);
    return;
  }
  const keyOf = Array.isArray(a) && Array.isArray(b) ? rowKeyOf(path) : undefined;
  if (Array.isArray(a) && Array.isArray(b) && keyOf) {
    const match = matchRows(a, b, keyOf);
    for (const [older, newer] of match.pairs) compare(a[older], b[newer], `${path}.${newer}`, into);
    for (const newer of match.added) addLeaves(b[newer], `${path}.${newer}`, into);
    for (const older of match.removed) {
      addLeaves(a[older], older >= b.length ? `${path}.${older}` : `${path}.removed.${older}`, into);
    }
    return;
  }
  if (isContainer(a) && isContainer(b) && Array.isArray(a) === Array.isArray(b)) {
    const keys = new Set([...Object.keys(a), ...Object.keys(b)]);
    const member = (value: object, key: string) => (value as Record<string, unknown>)[key];
    for (const key of keys) compare(member(a, key), member(b, key), `${path}.${key}`, into);
    return;
  }
  if (isContainer(a) || isContainer(b) || a !== b) into.add(path);
}

const hasNotes = (draft: Draft | undefined) => (draft?.terms?.notes?.length ?? 0) > 0;

/** The leaf paths where the current document differs from the saved one; empty when nothing does. */
export function changedPaths(saved: Doc, current: Doc, fallback: Pricing): Set<string> {
  // Documents are never changed once made, so the saved one itself has no changes; its rows are
  // not paired against themselves, which for a document of many rows takes seconds.
  if (saved === current) return new Set();
  const pricing: Pricing = { ...saved.pricing };
  for (const key of Object.keys(current.pricing ?? {})) {
    if (!Object.prototype.hasOwnProperty.call(saved.pricing ?? {}, key)) pricing[key] = fallback[key];
  }
  let draft = saved.draft;
  if (!hasNotes(saved.draft) && hasNotes(current.draft)) {
    draft = { ...saved.draft, terms: { ...saved.draft?.terms, notes: fallback.terms?.notes ?? [] } };
  }
  const changed = new Set<string>();
  compare(draft, current.draft, 'draft', changed);
  compare(pricing, current.pricing, 'pricing', changed);
  return changed;
}
