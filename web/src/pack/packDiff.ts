// What changed between two pack versions, part by part: pure functions over the two pack texts
// and the answers of the flat comparison, so that a chain of versions can be diffed step by step.
import { canonicalKey } from '../data/canonicalKey';
import { isPlainObject, type Fields } from '../data/plainObject';
import type { PackDocument, PackOther, PackPart } from './packDocument';
import { otherEntries, packEntries } from './packEntries';

/** One id as the compare sees it: a sheet part or an other, and its whole object's equality key. */
export interface PackIdEntry {
  sheet: boolean;
  json: string;
}

export type PackIdState = 'added' | 'removed' | 'same' | 'changed' | 'pending';
export type PackEntryKind = 'added' | 'removed' | 'changed';

export interface PackCompareEntry {
  id: string;
  kind: PackEntryKind;
  /** The changed keys of a changed id; empty for an added or removed one. */
  fields: readonly string[];
  /** The flat pattern's bytes differ. */
  flat: boolean;
  /** The version whose step last changed it, in a compare across several versions. */
  madeBy?: string;
}

export interface PackChanges {
  /** Every id of both versions, in `mergeIdOrder`. */
  parts: ReadonlyMap<string, PackIdState>;
  fields: ReadonlyMap<string, readonly string[]>;
  /** The ids the newer version was asked to redo or says it changed. */
  redone: ReadonlySet<string>;
  /** Ids whose flat pattern changed although nobody named them, in id order. */
  unnamedFlatChanged: readonly string[];
  entries: readonly PackCompareEntry[];
}

export interface PackScope {
  named: ReadonlySet<string>;
  declared: ReadonlySet<string>;
}

export interface PackSide {
  pack: PackDocument;
  text: string;
}

/** id → flat bytes equal; an id without an answer is still being compared. */
export type FlatAnswers = ReadonlyMap<string, boolean>;

function parseDocument(text: string): unknown {
  try {
    return JSON.parse(text.startsWith('\ufeff') ? text.slice(1) : text);
  } catch {
    return null;
  }
}

/** Every id of a pack text: parts first, an other whose id is a part ignored, the first of an id winning. */
export function packEntryMap(text: string): Map<string, PackIdEntry> {
  const entries = new Map<string, PackIdEntry>();
  for (const [id, entry] of packEntries(text) ?? []) entries.set(id, { sheet: true, json: entry.json });
  for (const [id, json] of otherEntries(text) ?? []) if (!entries.has(id)) entries.set(id, { sheet: false, json });
  return entries;
}

/** The pack's parts and others by id, by the same rule as `packEntryMap`. */
export function packObjectMap(pack: PackDocument): Map<string, PackPart | PackOther> {
  const objects = new Map<string, PackPart | PackOther>();
  for (const item of [...pack.parts, ...pack.others]) if (!objects.has(item.id)) objects.set(item.id, item);
  return objects;
}

/** The newer version's ids in its order, each id only the older had placed after the last shared id before it. */
export function mergeIdOrder(older: readonly string[], newer: readonly string[]): string[] {
  const inNewer = new Set(newer);
  const front: string[] = [];
  const attached = new Map<string, string[]>();
  let last: string | null = null;
  for (const id of older) {
    if (inNewer.has(id)) {
      last = id;
      continue;
    }
    if (last === null) front.push(id);
    else attached.set(last, [...(attached.get(last) ?? []), id]);
  }
  return [...front, ...newer.flatMap((id) => [id, ...(attached.get(id) ?? [])])];
}

const byCodeUnits = (a: string, b: string) => (a < b ? -1 : a > b ? 1 : 0);

/**
 * The keys whose values differ between two objects, in `keyOrder` and then in code-unit order.
 * An id that switched between part and other leads with "kind", and keys only one side has
 * say nothing more there: they follow from the switch.
 */
export function changedFields(olderJson: string, newerJson: string, keyOrder: readonly string[], switched: boolean): string[] {
  const parse = (text: string): Fields => {
    const value = parseDocument(text);
    return isPlainObject(value) ? value : {};
  };
  const a = parse(olderJson);
  const b = parse(newerJson);
  const candidates = [...new Set([...keyOrder, ...[...Object.keys(a), ...Object.keys(b)].sort(byCodeUnits)])];
  const kept = candidates.filter((key) => {
    const inA = Object.hasOwn(a, key);
    const inB = Object.hasOwn(b, key);
    if (inA && inB) return canonicalKey(a[key]) !== canonicalKey(b[key]);
    return (inA || inB) && !switched;
  });
  return switched ? ['kind', ...kept.filter((key) => key !== 'kind')] : kept;
}

/** The changes from `older` to `newer`, given the flat answers of their shared parts and the newer's scope. */
export function diffPacks(older: PackSide, newer: PackSide, flats: FlatAnswers, scope: PackScope): PackChanges {
  const a = packEntryMap(older.text);
  const b = packEntryMap(newer.text);
  const objectsA = packObjectMap(older.pack);
  const objectsB = packObjectMap(newer.pack);
  const redone = new Set([...scope.named, ...scope.declared]);
  const parts = new Map<string, PackIdState>();
  const fields = new Map<string, readonly string[]>();
  const unnamedFlatChanged: string[] = [];
  const entries: PackCompareEntry[] = [];

  for (const id of mergeIdOrder([...a.keys()], [...b.keys()])) {
    const left = a.get(id);
    const right = b.get(id);
    if (!left || !right) {
      const kind = left ? 'removed' : 'added';
      parts.set(id, kind);
      entries.push({ id, kind, fields: [], flat: false });
      continue;
    }
    const switched = left.sheet !== right.sheet;
    const flatState = left.sheet && right.sheet ? flats.get(id) : true;
    const flatChanged = flatState === false;
    if (flatChanged && !redone.has(id)) unnamedFlatChanged.push(id);
    if (!switched && left.json === right.json && !flatChanged) {
      parts.set(id, flatState === undefined ? 'pending' : 'same');
      continue;
    }
    const keyOrder = [...Object.keys(objectsB.get(id) ?? {}), ...Object.keys(objectsA.get(id) ?? {})];
    const changed = switched || left.json !== right.json ? changedFields(left.json, right.json, keyOrder, switched) : [];
    parts.set(id, 'changed');
    fields.set(id, changed);
    entries.push({ id, kind: 'changed', fields: changed, flat: flatChanged });
  }
  return { parts, fields, redone, unnamedFlatChanged, entries };
}

/** A step of a chain compare: the changes it made (null when it could not be computed) and its maker. */
export interface ChainStep {
  maker: string;
  changes: PackChanges | null;
}

/** Each entry with the maker of the newest step that changed its id, when the steps can tell. */
export function assignMadeBy(steps: readonly ChainStep[], entries: readonly PackCompareEntry[]): PackCompareEntry[] {
  return entries.map((entry) => {
    for (let i = steps.length - 1; i >= 0; i--) {
      const { changes, maker } = steps[i]!;
      const state = changes?.parts.get(entry.id);
      if (!changes || state === 'pending') return entry;
      if (state !== undefined && state !== 'same') return { ...entry, madeBy: maker };
    }
    return entry;
  });
}

/**
 * The newer version's parts whose flat changed in some step without that step's maker naming
 * them, and that neither the newer version redid nor ended up the same. Where a step could not
 * be computed the direct compare's own unnamed changes stand in for it.
 */
export function unnamedFlatChanges(steps: readonly (PackChanges | null)[], direct: PackChanges, newerPartIds: readonly string[]): string[] {
  const found = new Set<string>();
  for (const step of steps) {
    for (const id of step?.unnamedFlatChanged ?? []) if (!direct.redone.has(id) && direct.parts.get(id) !== 'same') found.add(id);
  }
  if (steps.length === 0 || steps.some((step) => step === null)) for (const id of direct.unnamedFlatChanged) found.add(id);
  return newerPartIds.filter((id) => found.has(id));
}
