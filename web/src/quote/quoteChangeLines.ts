// The lines under one entry of the quotation change list, and the readable label of a changed path.
import { isIndex } from './paths';
import type { Doc } from './records';
import type { QuotationChangeEntry, QuotationChanges, RemovedRow, ValueChange } from './quoteChanges';

export type EntryLine =
  | { value: true; key: string; change: ValueChange }
  | { added: true; path: string }
  | { removed: true; row: RemovedRow }
  | { more: true; count: number };

const atOrUnder = (path: string, base: string) => path === base || path.startsWith(`${base}.`);
const under = (path: string, base: string) => path.startsWith(`${base}.`);

/** At most `max` lines for an entry, the last of them counting the rest. */
export function changeLines(entry: QuotationChangeEntry, changes: QuotationChanges, max = 5): EntryLine[] {
  const lines: EntryLine[] = [];
  let count = 0;
  const valuesAt = (test: (path: string) => boolean) => {
    for (const [key, change] of changes.values) if (test(key)) lines.push({ value: true, key, change });
  };
  const rowsOf = (pathB: string | undefined, pathA: string | undefined) => {
    if (pathB !== undefined) for (const path of changes.added) if (under(path, pathB)) lines.push({ added: true, path });
    if (pathA !== undefined) for (const row of changes.removed) if (under(row.path, pathA)) lines.push({ removed: true, row });
  };
  const valueAt = (key: string) => {
    const change = changes.values.get(key);
    if (change) lines.push({ value: true, key, change });
  };

  if (entry.kind === 'item') {
    if (entry.pathA === undefined || entry.pathB === undefined) return [];
    valuesAt((path) => atOrUnder(path, entry.pathB!));
    rowsOf(entry.pathB, entry.pathA);
    valueAt(`line.${entry.item}.price_excl_tax`);
    valueAt(`line.${entry.item}.total_incl_tax`);
  } else if (entry.kind === 'field') {
    if (entry.pathB !== undefined) valuesAt((path) => atOrUnder(path, entry.pathB!));
    rowsOf(entry.pathB, entry.pathA);
  } else if (entry.kind === 'rate') {
    valueAt(entry.key);
  } else {
    valueAt('totals.incl_tax');
    for (const key of changes.values.keys()) {
      if (key !== 'totals.incl_tax' && (key.startsWith('totals.') || key.startsWith('purchase.'))) count += 1;
    }
    for (const path of changes.added) if (path.startsWith('purchase.')) count += 1;
    for (const row of changes.removed) if (row.path.startsWith('purchase.')) count += 1;
  }

  if (lines.length > max) {
    count += lines.length - (max - 1);
    lines.length = max - 1;
  }
  if (count > 0) lines.push({ more: true, count });
  return lines;
}

/** What a changed path names, for its label. */
export type PathDescription =
  | { kind: 'derived'; figure: string }
  | { kind: 'rate'; key: string }
  | { kind: 'supplier'; field: string }
  | { kind: 'customer'; field: string }
  | { kind: 'term'; term: string }
  | { kind: 'itemField'; field: string }
  | { kind: 'list'; list: string; library: boolean; row?: string; field?: string; sub?: string };

const NAME_FIELDS = ['name', 'process', 'grade', 'note', 'topic', 'file', 'material'];

/** A row's name: its first non-blank naming field, a text row itself, else its 1-based number. */
function rowName(row: unknown, index: number): string {
  if (typeof row === 'string' && row.trim() !== '') return row;
  if (typeof row === 'object' && row !== null && !Array.isArray(row)) {
    for (const key of NAME_FIELDS) {
      const value = (row as Record<string, unknown>)[key];
      if (typeof value === 'string' && value.trim() !== '') return value;
    }
  }
  return String(index + 1);
}

const rowOf = (list: unknown, index: string): string => {
  const i = Number(index);
  return rowName(Array.isArray(list) ? list[i] : undefined, i);
};

const get = (value: unknown, key: string): unknown =>
  typeof value === 'object' && value !== null ? (value as Record<string, unknown>)[key] : undefined;

/** A list's path rest (`<i>.<field>.<sub>`) described against the list's rows. */
function listPart(list: string, rows: unknown, rest: readonly string[], library: boolean): PathDescription {
  const [index, field, sub] = rest;
  const description: PathDescription = { kind: 'list', list, library };
  if (index === undefined || !isIndex(index)) return description;
  description.row = rowOf(rows, index);
  if (field !== undefined) description.field = field;
  if (sub !== undefined) description.sub = sub;
  return description;
}

export function describeChangePath(path: string, doc: Doc, isRate: (key: string) => boolean): PathDescription {
  const segments = path.split('.');
  const [root, second = '', third, fourth] = segments;
  if (root === 'line' || root === 'totals' || root === 'purchase') return { kind: 'derived', figure: segments[segments.length - 1]! };
  if (root === 'pricing') {
    if (segments.length === 2 && isRate(second)) return { kind: 'rate', key: second };
    if (second === 'supplier' && third !== undefined) return { kind: 'supplier', field: third };
    if (second === 'terms') return { kind: 'list', list: 'notes', library: false };
    return listPart(second, get(doc.pricing, second), segments.slice(2), true);
  }
  const draft = doc.draft;
  if (second === 'items' && third !== undefined && isIndex(third) && fourth !== undefined) {
    const item = Array.isArray(draft?.items) ? draft.items[Number(third)] : undefined;
    if (segments.length === 4) return { kind: 'itemField', field: fourth };
    return listPart(fourth, get(item, fourth), segments.slice(4), false);
  }
  if (second === 'terms') {
    if (third === 'notes' || third === undefined) return { kind: 'list', list: 'notes', library: false };
    return { kind: 'term', term: third };
  }
  if (second === 'customer' && third !== undefined) return { kind: 'customer', field: third };
  return listPart(second, get(draft, second), segments.slice(2), false);
}

/** Answers the text of the first key that exists, else the fallback. */
export type LabelTranslate = (keys: readonly string[], fallback: string) => string;

export function changePathLabel(description: PathDescription, translate: LabelTranslate): string {
  const field = (name: string) => translate([`compare.field.${name}`], name);
  switch (description.kind) {
    case 'derived':
      return translate([`compare.derived.${description.figure}`], description.figure);
    case 'rate':
      return translate([`quoteEditor.factor.${description.key}`], description.key);
    case 'supplier':
      return `${translate(['compare.supplier'], 'supplier')} · ${field(description.field)}`;
    case 'customer':
      return translate([`compare.customer.${description.field}`], description.field);
    case 'term':
      return translate([`quoteEditor.terms.${description.term}`], description.term);
    case 'itemField':
      return field(description.field);
    case 'list': {
      const { list, library, row, sub } = description;
      const listKeys = library ? [`compare.library.${list}`, `quoteEditor.factor.${list}`] : [`compare.list.${list}`];
      let label = translate(listKeys, list);
      if (row !== undefined) label += ` ${row}`;
      const name = description.field;
      if (name !== undefined) {
        let fieldLabel: string;
        if (name === 'levels' && sub !== undefined) fieldLabel = field('levels');
        else if (library) fieldLabel = translate([`org.suggestionField.${name}`, `compare.field.${name}`], name);
        else if (list === 'risks' && name === 'level') fieldLabel = field('risk_level');
        else fieldLabel = field(name);
        label += ` · ${fieldLabel}`;
        if (sub !== undefined) label += ` · ${translate([`quoteEditor.levels.${sub}`, `compare.field.${sub}`], sub)}`;
      }
      return label;
    }
  }
}
