// The editor's decisions that need no screen: which box a clicked value opens, whether a typed
// value may be stored and as what, which rows a list takes and what a new row holds.
import { setPartMaterial, type CustomMaterial } from '../documents';
import { fieldRole, storedFieldValue, type FieldKind, type FieldRole } from '../fields';
import { inclToExcl } from '../money';
import { getPath, isIndex, splitRowPath } from '../paths';
import type { Doc, Item, Pricing, Quote, SheetPart } from '../records';
import { sortedJson } from '../changes';
import type { EditTarget } from './targets';

export type Sheet = 'client' | 'internal';

export type PopoverKind = 'system' | 'supplier' | 'name' | 'locked' | 'hand' | 'library' | 'derived';

/** The role of the field a target stands for: its first input path, else its figure. */
export function targetRole(target: EditTarget, quote: Quote | null): FieldRole {
  return fieldRole(target.f?.[0] ?? target.d ?? '', quote, target.params);
}

/** A value typed straight into its field, without a popover first (when reached by Tab). */
export function isDirectlyEditable(target: EditTarget, quote: Quote | null): boolean {
  if (!target.f || target.hand) return false;
  const { role } = fieldRole(target.f[0]!, quote, false);
  return role === 'input' || role === 'library' || role === 'rate';
}

/** The popover a click on the target opens, or null for none. */
export function popoverKind(target: EditTarget, sheet: Sheet, role: FieldRole): PopoverKind | null {
  if (role.role === 'system') return 'system';
  if (role.role === 'supplier') return 'supplier';
  if (role.role === 'name') return 'name';
  if (target.d && sheet === 'client') return 'locked';
  if (target.hand && target.f) return 'hand';
  if ((role.role === 'library' || role.role === 'rate') && target.f) return 'library';
  if (target.d && (target.formula || target.set)) return 'derived';
  return null;
}

// ---- reading a commit ----

export type Refusal = 'required' | 'wholeNumber' | 'negative' | 'noVat';

const MAY_BE_EMPTY = new Set([
  'cut_m', 'pierces', 'bends', 'amount', 'price_excl_tax', 'hand_hours', 'hand_cut_hours', 'hand_bend_hours', 'min_unit_price', 'rate',
]);
const PART_OWN_FIGURE = /\.sheet_parts\.(?:0|[1-9]\d*)\.(?:price_per_kg|density)$/;
const NOT_NEGATIVE = /(?:^|\.)(?:price_excl_tax|hand_hours|hand_cut_hours|hand_bend_hours)$/;

const lastSegment = (path: string) => path.slice(path.lastIndexOf('.') + 1);

/** A field that may be emptied: the engine then uses its own figure. */
export const mayBeEmpty = (path: string) => PART_OWN_FIGURE.test(path) || MAY_BE_EMPTY.has(lastSegment(path));

export interface CommitReading {
  kind: FieldKind;
  paths: readonly string[];
  /** The typed number is a price including VAT. */
  incl: boolean;
}

export type CommitValue =
  | { ok: true; value: unknown; /** The VAT-inclusive price reached when the typed one can't be. */ nearest: number | null }
  | { ok: false; refusal: Refusal };

/** Whether a typed value may be stored, and the value to store. */
export function readCommit(edit: CommitReading, typed: unknown, vatRate: unknown): CommitValue {
  const { kind, paths } = edit;
  const numeric = kind === 'number' || kind === 'percent';
  if (numeric && typed === undefined && !paths.every(mayBeEmpty)) return { ok: false, refusal: 'required' };
  if (kind === 'grade' && !(typeof typed === 'string' && typed.trim() !== '')) return { ok: false, refusal: 'required' };
  if (typeof typed === 'number') {
    if (paths.some((path) => lastSegment(path) === 'validity_days') && !(Number.isInteger(typed) && typed >= 0)) {
      return { ok: false, refusal: 'wholeNumber' };
    }
    if (typed < 0 && paths.some((path) => NOT_NEGATIVE.test(path))) return { ok: false, refusal: 'negative' };
  }
  if (!edit.incl || typeof typed !== 'number') return { ok: true, value: storedFieldValue(kind, typed), nearest: null };
  if (typeof vatRate !== 'number' || !Number.isFinite(vatRate) || !(vatRate > -1)) return { ok: false, refusal: 'noVat' };
  try {
    const price = inclToExcl(typed, vatRate);
    return { ok: true, value: price.excl, nearest: price.exact ? null : price.incl };
  } catch {
    return { ok: false, refusal: 'noVat' };
  }
}

/** An edit that stores nothing new: the seed typed again, or every path holding the value already. */
export function isUnchanged(doc: Doc, paths: readonly string[], seed: unknown, typed: unknown, value: unknown): boolean {
  if (sortedJson(typed) === sortedJson(seed)) return true;
  const json = sortedJson(value);
  return paths.every((path) => sortedJson(getPath(doc, path)) === json);
}

// ---- the value an editor starts from ----

const isEmpty = (value: unknown) =>
  value === undefined || value === null || value === '' || (Array.isArray(value) && value.length === 0);

const DRAFT_TERM = /^draft\.terms\.([^.]+)$/;

/** The value a field shows: its own, else the organisation's term or the effective pricing's value. */
export function fieldValue(doc: Doc, path: string, effective: Pricing): unknown {
  const value = getPath(doc, path);
  if (!isEmpty(value)) return value;
  const term = DRAFT_TERM.exec(path)?.[1];
  if (term !== undefined && term !== 'notes') {
    const fallback = getPath(effective, `terms.${term}`);
    return typeof fallback === 'string' && fallback !== '' ? fallback : value;
  }
  if (path.startsWith('pricing.')) return getPath({ draft: doc.draft, pricing: effective }, path);
  return value;
}

/** The grades a sheet part may take: the library's, then the custom ones, the present one first when it is neither. */
export function gradeOptions(effective: Pricing, custom: ReadonlyMap<string, CustomMaterial>, present: unknown): string[] {
  const grades = [...(effective.materials ?? []).map((material) => material.grade), ...custom.keys()];
  const unique = [...new Set(grades.filter((grade) => typeof grade === 'string' && grade !== ''))];
  if (typeof present === 'string' && present.trim() !== '' && !unique.includes(present)) unique.unshift(present);
  return unique;
}

// ---- rows ----

export type RowKind =
  | 'item' | 'blank' | 'weighed' | 'line' | 'purchased' | 'outsourced' | 'risk' | 'text' | 'requirement' | 'source';

export interface AddRow {
  kind: RowKind;
  /** The string key of its "+" button, under `quoteEditor.` */
  label: string;
}

/** The rows each list takes; list paths with any item index read as "*". */
export const ADD_ROWS: Readonly<Record<string, readonly AddRow[]>> = {
  'draft.items': [{ kind: 'item', label: 'addItem' }],
  'draft.items.*.sheet_parts': [
    { kind: 'blank', label: 'addPart' },
    { kind: 'weighed', label: 'addWeighed' },
  ],
  'draft.items.*.processes': [{ kind: 'line', label: 'addProcess' }],
  'draft.items.*.purchased': [{ kind: 'purchased', label: 'addPurchased' }],
  'draft.items.*.outsourced': [{ kind: 'outsourced', label: 'addOutsourced' }],
  'draft.items.*.risks': [{ kind: 'risk', label: 'addRisk' }],
  'draft.items.*.confirm': [{ kind: 'text', label: 'addConfirm' }],
  'draft.client_notes': [{ kind: 'text', label: 'addNote' }],
  'draft.terms.notes': [{ kind: 'text', label: 'addNote' }],
  'draft.questions': [{ kind: 'text', label: 'addQuestion' }],
  'draft.assumptions': [{ kind: 'text', label: 'addAssumption' }],
  'draft.requirements': [{ kind: 'requirement', label: 'addRequirement' }],
  'draft.sources': [{ kind: 'source', label: 'addSource' }],
};

/** The rows a list path takes; none for a list the editor doesn't extend. */
export function addRowsOf(list: string): readonly AddRow[] {
  const pattern = list
    .split('.')
    .map((segment) => (isIndex(segment) ? '*' : segment))
    .join('.');
  return Object.prototype.hasOwnProperty.call(ADD_ROWS, pattern) ? ADD_ROWS[pattern]! : [];
}

const PRICING_NOTE = /^pricing\.terms\.notes\.(?:0|[1-9]\d*)$/;

/** The list a row belongs to; a note of the organisation's terms counts as one of the draft's. */
export function listOfRow(row: string): string | null {
  if (PRICING_NOTE.test(row)) return 'draft.terms.notes';
  return splitRowPath(row)?.list ?? null;
}

export interface RowOffer {
  insert: boolean;
  remove: boolean;
}

const ITEM_ROW = /^draft\.items\.(?:0|[1-9]\d*)$/;
const CONFIRM_LIST = /^draft\.items\.(?:0|[1-9]\d*)\.confirm$/;

/** What the row tools offer for rows, or null when some row's list takes no rows. */
export function rowToolsOffer(rows: readonly string[], sheet: Sheet, itemCount: number): RowOffer | null {
  const lists = rows.map(listOfRow);
  if (rows.length === 0 || lists.some((list) => list === null || addRowsOf(list).length === 0)) return null;
  const insert = !(sheet === 'client' && lists.some((list) => CONFIRM_LIST.test(list!)));
  const allItems = rows.every((row) => ITEM_ROW.test(row));
  return { insert, remove: !(allItems && itemCount <= rows.length) };
}

/** The kind of row inserted below a row of a list. */
export function insertKind(list: string, row: unknown): RowKind | null {
  const kinds = addRowsOf(list);
  if (kinds.length === 0) return null;
  if (kinds.some((entry) => entry.kind === 'blank')) return hasWeight(row) ? 'weighed' : 'blank';
  return kinds[0]!.kind;
}

const hasWeight = (part: unknown): boolean =>
  typeof part === 'object' && part !== null && typeof (part as SheetPart).weight_kg === 'number';

/** The texts of new rows, in the UI language. */
export interface NewRowTexts {
  newItem: string;
  defaultUnit: string;
  addedSource: string;
  newPart: string;
  newWeighed: string;
  newProcess: string;
  newPurchased: string;
  newOutsourced: string;
}

/** The material a new sheet part of the item takes. */
function newPartMaterial(item: Item | undefined, kind: 'blank' | 'weighed', effective: Pricing): string {
  const parts = item?.sheet_parts ?? [];
  const fromParts =
    kind === 'blank'
      ? parts.find((part) => !hasWeight(part))
      : (parts.find((part) => hasWeight(part)) ?? parts[0]);
  return fromParts?.material || effective.materials?.[0]?.grade || '';
}

/** A new row of a kind for the item it goes into (none for lists outside an item). */
export function newRow(
  kind: RowKind,
  item: Item | undefined,
  effective: Pricing,
  custom: ReadonlyMap<string, CustomMaterial>,
  texts: NewRowTexts,
): unknown {
  switch (kind) {
    case 'item':
      return {
        name: texts.newItem,
        quantity: 1,
        unit: texts.defaultUnit,
        sources: [texts.addedSource],
        sheet_parts: [],
        processes: [],
        purchased: [],
        outsourced: [],
      };
    case 'blank':
    case 'weighed': {
      const first = (item?.sheet_parts ?? []).find((part) => !hasWeight(part));
      const thickness = typeof first?.thickness_mm === 'number' && first.thickness_mm > 0 ? first.thickness_mm : 1.5;
      const part: SheetPart =
        kind === 'blank'
          ? { name: texts.newPart, material: '', thickness_mm: thickness, length_mm: 0, width_mm: 0, qty: 1 }
          : { name: texts.newWeighed, material: '', thickness_mm: 0, length_mm: 0, width_mm: 0, weight_kg: 0, qty: 1 };
      setPartMaterial(part, newPartMaterial(item, kind, effective), custom);
      return part;
    }
    case 'line':
      return { process: texts.newProcess, hours: 0.5 };
    case 'purchased':
      return { name: texts.newPurchased, qty: 1, unit: texts.defaultUnit, unit_cost: 0 };
    case 'outsourced':
      return { name: texts.newOutsourced, qty: 1, unit: texts.defaultUnit, unit_cost: 0 };
    case 'risk':
      return { level: 'medium', note: '' };
    case 'text':
      return '';
    case 'requirement':
      return { topic: '', detail: '', source: '' };
    case 'source':
      return { file: '', content: '' };
  }
}

const LABEL_FIELDS: Partial<Record<RowKind, string>> = {
  item: 'name',
  blank: 'name',
  weighed: 'name',
  purchased: 'name',
  outsourced: 'name',
  line: 'process',
  risk: 'note',
  requirement: 'topic',
  source: 'file',
};

/** The field a new row opens on: its label field, or the row itself for a text row. */
export function labelPath(rowPath: string, kind: RowKind): string {
  const field = LABEL_FIELDS[kind];
  return field ? `${rowPath}.${field}` : rowPath;
}
