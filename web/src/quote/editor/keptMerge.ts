// Edits kept on one version of a quotation, carried onto a newer version: what the user changed
// against the version they edited is applied onto the newer document, and everything the newer
// version changed that the user did not touch stays as it is there. Where both changed the same
// value (or one removed a row the other changed), the user chooses; until then the newer
// version's value holds.
import { matchRows, sortedJson } from '../changes';
import { rowKeyOf } from '../paths';
import type { Doc } from '../records';

export type KeptChoice = 'mine' | 'theirs';

/** A value both sides changed: `key` names it for the choice, `path` is where it stands (for its label). */
export interface KeptConflict {
  key: string;
  path: string;
  /** The kept edit's value; undefined for a row the kept edits removed. */
  mine: unknown;
  /** The newer version's value; undefined for a row it removed. */
  theirs: unknown;
}

export interface KeptMerge {
  doc: Doc;
  /** Every value both sides changed, each resolved by its choice or, without one, to the newer version's value. */
  conflicts: KeptConflict[];
}

const same = (a: unknown, b: unknown) => sortedJson(a) === sortedJson(b);
const isRecord = (value: unknown): value is Record<string, unknown> => value !== null && typeof value === 'object' && !Array.isArray(value);
const joined = (path: string, segment: string | number) => (path === '' ? String(segment) : `${path}.${segment}`);

class Merger {
  readonly conflicts: KeptConflict[] = [];
  constructor(private readonly choices: ReadonlyMap<string, KeptChoice>) {}

  /** Both changed: the user's choice, else the newer version's value. */
  private conflict(key: string, path: string, mine: unknown, theirs: unknown): unknown {
    this.conflicts.push({ key, path, mine, theirs });
    return this.choices.get(key) === 'mine' ? mine : theirs;
  }

  value(base: unknown, mine: unknown, theirs: unknown, path: string): unknown {
    if (same(mine, base)) return theirs;
    if (same(theirs, base) || same(mine, theirs)) return mine;
    if (isRecord(base) && isRecord(mine) && isRecord(theirs)) {
      const merged: Record<string, unknown> = {};
      for (const key of new Set([...Object.keys(theirs), ...Object.keys(mine), ...Object.keys(base)])) {
        const value = this.value(base[key], mine[key], theirs[key], joined(path, key));
        if (value !== undefined) merged[key] = value;
      }
      return merged;
    }
    if (Array.isArray(base) && Array.isArray(mine) && Array.isArray(theirs)) {
      const keyOf = rowKeyOf(path);
      if (keyOf) return this.rows(base, mine, theirs, path, keyOf);
      if (base.length === mine.length && base.length === theirs.length) return base.map((row, i) => this.value(row, mine[i], theirs[i], joined(path, i)));
    }
    return this.conflict(path, path, mine, theirs);
  }

  /** A list whose rows have an identity: rows are matched by it on each side against the base. */
  private rows(base: unknown[], mine: unknown[], theirs: unknown[], path: string, keyOf: (row: unknown) => string): unknown[] {
    const toMine = new Map(matchRows(base, mine, keyOf).pairs);
    const toTheirs = new Map(matchRows(base, theirs, keyOf).pairs);
    const fromTheirs = new Map([...toTheirs].map(([i, k]) => [k, i]));
    const fromMine = new Map([...toMine].map(([i, j]) => [j, i]));

    // The user's rows that stand in the newer list nowhere (added, or kept where the newer
    // version removed them), each placed after the row it followed in the user's list.
    const after = new Map<number, unknown[]>();
    let anchor = -1;
    mine.forEach((row, j) => {
      const i = fromMine.get(j);
      const k = i === undefined ? undefined : toTheirs.get(i);
      if (k !== undefined) {
        anchor = k;
        return;
      }
      // Removed in the newer version: gone unless the user changed it, then theirs to choose.
      if (i !== undefined && (same(row, base[i]) || this.conflict(`${path}.removed.${i}`, path, row, undefined) === undefined)) return;
      after.set(anchor, [...(after.get(anchor) ?? []), row]);
    });

    const merged: unknown[] = [...(after.get(-1) ?? [])];
    theirs.forEach((row, k) => {
      const i = fromTheirs.get(k);
      const j = i === undefined ? undefined : toMine.get(i);
      if (i === undefined) merged.push(row);
      else if (j !== undefined) merged.push(this.value(base[i], mine[j], row, joined(path, k)));
      // The user removed the row: it goes, unless the newer version changed it, then theirs to choose.
      else if (!same(row, base[i]) && this.conflict(joined(path, k), joined(path, k), undefined, row) !== undefined) merged.push(row);
      merged.push(...(after.get(k) ?? []));
    });
    return merged;
  }
}

/**
 * `mine` (edits made on `base`) carried onto `theirs`. `choices` settles, by conflict key, the
 * values both changed; every conflict is answered, settled or not, so that the screen can show them.
 */
export function mergeKept(base: Doc, mine: Doc, theirs: Doc, choices: ReadonlyMap<string, KeptChoice> = new Map()): KeptMerge {
  const merger = new Merger(choices);
  const doc = merger.value(base, mine, theirs, '') as Doc;
  return { doc, conflicts: merger.conflicts };
}
