// Dotted paths into a document (the same paths the engine writes into its documents'
// annotations), and adding, inserting and removing list rows by path.
import type { Doc, JsonObject, Pricing } from './records';

const INDEX = /^(?:0|[1-9]\d*)$/;
const FORBIDDEN = new Set(['__proto__', 'constructor', 'prototype']);

export const isIndex = (segment: string): boolean => INDEX.test(segment);

/** True for a name that would reach an object's internals rather than a field of its own. */
export const isForbiddenKey = (key: string): boolean => FORBIDDEN.has(key);

/** The path's segments, or null for a bad path. */
export function segmentsOf(path: string): string[] | null {
  const segments = path.split('.');
  return segments.some((segment) => segment === '' || isForbiddenKey(segment)) ? null : segments;
}

const isObject = (value: unknown): value is JsonObject =>
  typeof value === 'object' && value !== null && !Array.isArray(value);

const hasOwn = (object: object, key: string) => Object.prototype.hasOwnProperty.call(object, key);

export const deepCopy = <T>(value: T): T => structuredClone(value);

/** The value at the path, or undefined. */
export function getPath(doc: unknown, path: string): unknown {
  const segments = segmentsOf(path);
  if (!segments) return undefined;
  let value: unknown = doc;
  for (const segment of segments) {
    if (Array.isArray(value)) {
      if (!isIndex(segment) || Number(segment) >= value.length) return undefined;
      value = value[Number(segment)];
    } else if (isObject(value)) {
      if (!hasOwn(value, segment)) return undefined;
      value = value[segment];
    } else {
      return undefined;
    }
  }
  return value;
}

const badPath = (path: string) => new Error(`bad path: ${path}`);

/**
 * Writes (or, with undefined, deletes) the value at the path, in place. A `pricing.<key>` that the
 * document lacks is first copied whole from the fallback pricing, so that editing one row of a
 * list the document took from the defaults keeps the rest of that list.
 */
export function setPath(doc: Doc, path: string, value: unknown, fallback?: Pricing): void {
  const segments = segmentsOf(path);
  if (!segments) throw badPath(path);
  copyFallbackKey(doc, segments, fallback);
  let container: unknown = doc;
  for (let i = 0; i < segments.length - 1; i += 1) {
    const segment = segments[i]!;
    const nextIsIndex = isIndex(segments[i + 1]!);
    let next = step(container, segment, path);
    if (next === undefined) {
      if (value === undefined) return;
      next = nextIsIndex ? [] : {};
      put(container, segment, next, path);
    }
    container = next;
  }
  const last = segments[segments.length - 1]!;
  if (value === undefined) remove(container, last, path);
  else put(container, last, value, path);
}

function copyFallbackKey(doc: Doc, segments: readonly string[], fallback: Pricing | undefined): void {
  const key = segments[1];
  if (segments[0] !== 'pricing' || key === undefined || !fallback) return;
  if (!isObject(doc.pricing)) return;
  if (!hasOwn(doc.pricing, key) && hasOwn(fallback, key)) doc.pricing[key] = deepCopy(fallback[key]);
}

/** The member at one step, checking that the step is possible at all. */
function step(container: unknown, segment: string, path: string): unknown {
  if (Array.isArray(container)) {
    if (!isIndex(segment) || Number(segment) > container.length) throw badPath(path);
    return container[Number(segment)];
  }
  if (isObject(container)) return hasOwn(container, segment) ? container[segment] : undefined;
  throw badPath(path);
}

function put(container: unknown, segment: string, value: unknown, path: string): void {
  if (Array.isArray(container)) {
    if (!isIndex(segment) || Number(segment) > container.length) throw badPath(path);
    container[Number(segment)] = value;
  } else if (isObject(container)) {
    container[segment] = value;
  } else {
    throw badPath(path);
  }
}

function remove(container: unknown, segment: string, path: string): void {
  if (Array.isArray(container)) {
    if (!isIndex(segment) || Number(segment) > container.length) throw badPath(path);
    if (Number(segment) < container.length) container.splice(Number(segment), 1);
  } else if (isObject(container)) {
    delete container[segment];
  } else {
    throw badPath(path);
  }
}

/** A row path split into its list's path and its index, or null when it names no list position. */
export function splitRowPath(path: string): { list: string; index: number } | null {
  const segments = segmentsOf(path);
  if (!segments || segments.length < 2 || !isIndex(segments[segments.length - 1]!)) return null;
  return { list: segments.slice(0, -1).join('.'), index: Number(segments[segments.length - 1]) };
}

/** Inserts the row directly after the given one; answers the new row's path. */
export function insertRowAfter(doc: Doc, rowPath: string, row: unknown): string {
  const at = splitRowPath(rowPath);
  const list = at && getPath(doc, at.list);
  if (!at || !Array.isArray(list) || at.index >= list.length) throw new Error(`not a row: ${rowPath}`);
  list.splice(at.index + 1, 0, row);
  return `${at.list}.${at.index + 1}`;
}

/** Appends the row to the list (made when absent); answers the new row's path. */
export function appendRow(doc: Doc, listPath: string, row: unknown, fallback?: Pricing): string {
  const segments = segmentsOf(listPath);
  if (!segments) throw badPath(listPath);
  copyFallbackKey(doc, segments, fallback);
  const parent = segments.length > 1 ? getPath(doc, segments.slice(0, -1).join('.')) : doc;
  const existing = getPath(doc, listPath);
  if (Array.isArray(parent) || (existing !== undefined && !Array.isArray(existing))) {
    throw new Error(`not a list: ${listPath}`);
  }
  const length = Array.isArray(existing) ? existing.length : 0;
  const path = `${listPath}.${length}`;
  setPath(doc, path, row);
  return path;
}

const PRICING_NOTE = /^pricing\.terms\.notes\.(0|[1-9]\d*)$/;

/**
 * The path to edit in place of a note of the organisation's terms: the draft's own copy of the
 * notes, taken from the pricing first when the draft has none. The pricing's notes stay as they are.
 */
export function draftNotesPath(doc: Doc, path: string, pricing: Pricing | undefined): string {
  const match = PRICING_NOTE.exec(path);
  if (!match) return path;
  const notes = getPath(doc, 'draft.terms.notes');
  if (!Array.isArray(notes) || notes.length === 0) {
    setPath(doc, 'draft.terms.notes', deepCopy(pricing?.terms?.notes ?? []));
  }
  return `draft.terms.notes.${match[1]}`;
}

/**
 * Removes rows in an order that keeps the other paths valid: rows of one list from the highest
 * index down, and lists by their path's text descending, so that a list inside a row
 * (`draft.items.1.sheet_parts`) loses its rows before that row's own list (`draft.items`) moves
 * its rows up. Removing the last of the draft's notes leaves one empty note behind, so that the
 * quotation keeps showing none rather than the organisation's.
 */
export function removeRows(doc: Doc, rowPaths: readonly string[], pricing: Pricing | undefined): void {
  const rows = [...new Set(rowPaths.map((path) => draftNotesPath(doc, path, pricing)))]
    .map((path) => ({ path, at: splitRowPath(path) }))
    .sort((a, b) => {
      const listA = a.at?.list ?? a.path;
      const listB = b.at?.list ?? b.path;
      if (listA !== listB) return listA < listB ? 1 : -1;
      return (b.at?.index ?? 0) - (a.at?.index ?? 0);
    });
  let removedNote = false;
  for (const { path, at } of rows) {
    setPath(doc, path, undefined);
    if (at?.list === 'draft.terms.notes') removedNote = true;
  }
  const notes = getPath(doc, 'draft.terms.notes');
  if (removedNote && Array.isArray(notes) && notes.length === 0 && (pricing?.terms?.notes?.length ?? 0) > 0) {
    notes.push('');
  }
}

type RowKey = (row: unknown) => string;

const field = (row: unknown, key: string): string => {
  const value = isObject(row) ? row[key] : undefined;
  return typeof value === 'string' ? value : '';
};
const byField = (key: string): RowKey => (row) => field(row, key);
const byFields = (a: string, b: string): RowKey => (row) => `${field(row, a)}\n${field(row, b)}`;
const byText: RowKey = (row) => (typeof row === 'string' ? row : '');

/** The identity of a row in each list that has one; numeric segments read as "*". */
export const ROW_KEYS: Readonly<Record<string, RowKey>> = {
  'draft.items': byFields('name', 'spec'),
  'draft.items.*.sheet_parts': byField('name'),
  'draft.items.*.processes': byField('process'),
  'draft.items.*.purchased': byField('name'),
  'draft.items.*.outsourced': byField('name'),
  'draft.items.*.confirm': byText,
  'draft.items.*.risks': byField('note'),
  'draft.requirements': byFields('topic', 'detail'),
  'draft.sources': byField('file'),
  'draft.client_notes': byText,
  'draft.terms.notes': byText,
  'draft.assumptions': byText,
  'draft.questions': byText,
};

export function rowKeyOf(listPath: string): RowKey | undefined {
  const pattern = listPath
    .split('.')
    .map((segment) => (isIndex(segment) ? '*' : segment))
    .join('.');
  return hasOwn(ROW_KEYS, pattern) ? ROW_KEYS[pattern] : undefined;
}
