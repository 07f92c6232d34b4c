// A working copy carried over onto another stored value: what the user changed (cell by cell,
// against the copy they changed it on) is applied onto the other value, and everything they only
// saw takes the other value's content. This is how a save stays a write of the user's own edits
// when someone else changed the same library meanwhile, and how the copy follows what was stored.
import { sortedJson } from '../quote';
import type { Keyed } from './LibraryTable';

/** A working copy's starting point and its edits, both moved onto another stored value. */
export interface Rebased<W> {
  start: W;
  working: W;
}

const same = (a: unknown, b: unknown) => sortedJson(a ?? null) === sortedJson(b ?? null);
const isRecord = (value: unknown): value is Record<string, unknown> => value !== null && typeof value === 'object' && !Array.isArray(value);

/**
 * `working`'s changes from `from`, made on `onto`: an unchanged value takes `onto`'s, a changed one
 * keeps the user's; objects on every side are carried over key by key (the terms inside the rates),
 * anything else (a list, a number) is one value.
 */
export function mergeValue(from: unknown, working: unknown, onto: unknown): unknown {
  if (same(from, working)) return onto;
  if (isRecord(from) && isRecord(working) && isRecord(onto)) {
    const merged: Record<string, unknown> = {};
    for (const key of new Set([...Object.keys(onto), ...Object.keys(working), ...Object.keys(from)])) {
      const value = mergeValue(from[key], working[key], onto[key]);
      if (value !== undefined) merged[key] = value;
    }
    return merged;
  }
  return working;
}

/** A record of single values (the rates, the rules, the company profile) carried over key by key. */
export function rebaseRecord<W extends object>(from: W, working: W, onto: W): Rebased<W> {
  return { start: onto, working: mergeValue(from, working, onto) as W };
}

/**
 * Rows carried over onto other rows. A row of `from` is found among `onto` by its identity
 * (`identity`, the library's row key); there it takes the user's changed cells. A row the user
 * removed stays removed, a row they added stays; a row they changed that is gone from `onto`
 * (another user removed or renamed it) is kept as the user has it, since what was typed is never
 * dropped without a word. Rows only `onto` holds (another user's) keep their place among them.
 * The rows keep the keys the user's rows had, so the table's inputs stay where they are.
 */
export function rebaseRows<D>(from: readonly Keyed<D>[], working: readonly Keyed<D>[], onto: readonly Keyed<D>[], identity: (row: D) => string): Rebased<Keyed<D>[]> {
  const unmatched = new Map<string, number[]>();
  onto.forEach(({ row }, index) => {
    const key = identity(row);
    unmatched.set(key, [...(unmatched.get(key) ?? []), index]);
  });
  // Each row of `from` claims the first row of `onto` with its identity.
  const claimed = new Map<number, number>();
  for (const { key, row } of from) {
    const indexes = unmatched.get(identity(row));
    const index = indexes?.shift();
    if (index !== undefined) claimed.set(key, index);
  }
  const start = onto.map((entry) => entry);
  for (const [key, index] of claimed) start[index] = { key, row: onto[index]!.row };
  const startKeys = new Set(claimed.values());

  const fromRows = new Map(from.map((entry) => [entry.key, entry.row]));
  const taken = new Set<number>();
  const result: Keyed<D>[] = [];
  const theirsUpTo = (index: number) => {
    for (let at = 0; at < index; at += 1) {
      if (taken.has(at) || startKeys.has(at)) continue;
      taken.add(at);
      result.push(start[at]!);
    }
  };
  for (const entry of working) {
    const before = fromRows.get(entry.key);
    if (before === undefined) {
      result.push(entry);
      continue;
    }
    const index = claimed.get(entry.key);
    if (index === undefined) {
      if (!same(before, entry.row)) result.push(entry);
      continue;
    }
    theirsUpTo(index);
    taken.add(index);
    result.push({ key: entry.key, row: mergeValue(before, entry.row, onto[index]!.row) as D });
  }
  theirsUpTo(onto.length);
  return { start, working: result };
}
