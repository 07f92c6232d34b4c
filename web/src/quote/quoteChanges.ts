// What changed between two saved quotations: every changed value by path, the rows added and
// removed, the pairing of items, and the entries of the change list; for a chain of versions also
// which version made each change. Pure and synchronous.
import { diffWords, type TextDiffPart } from '../compare';
import { matchRows, type RowMatch } from './changes';
import { docFromQuote } from './documents';
import { previewQuotation, type QuoteEngine } from './engine';
import { fieldKind, normaliseFieldValue, RATE_SCOPES } from './fields';
import { isIndex, rowKeyOf } from './paths';
import type { Doc, JsonObject, Pricing, Quote } from './records';

export interface QuotationSide {
  label: string;
  doc: Doc;
  priced: Quote;
  id?: string;
  base_job_id?: string | null;
}

export interface ValueChange {
  before: string;
  after: string;
  words?: TextDiffPart[];
}

export interface RemovedRow {
  at: string;
  path: string;
  text: string;
}

export type QuotationChangeKind = 'item' | 'field' | 'rate' | 'total';

export interface QuotationChangeEntry {
  key: string;
  kind: QuotationChangeKind;
  item?: number;
  label: string;
  pathA?: string;
  pathB?: string;
  madeBy?: string;
}

export interface QuotationChanges {
  values: Map<string, ValueChange>;
  aPaths: Map<string, string>;
  added: Set<string>;
  removed: RemovedRow[];
  itemMap: Map<number, number>;
  entries: QuotationChangeEntry[];
}

export const UNPRICED_WITHOUT_ENGINE = 'quotation data saved without its lines is priced again, with the engine';
export const UNPRICEABLE = "the quotation data can't be priced";

const DRAFT_ORDER = [
  'customer', 'project', 'inquiry_ref', 'inquiry_date', 'summary', 'requirements', 'items', 'assumptions',
  'questions', 'client_notes', 'terms', 'sources',
];
const TERM_ORDER = ['lead_time', 'delivery', 'payment', 'invoice', 'packaging', 'warranty'];
const NEVER_COMPARED = new Set(['warnings', 'formula', 'line', 'part', 'std', 'cut_row']);
/** Pricing keys that the built-in pricing may lack, and what they mean when absent. */
const PRICING_FALLBACK: Readonly<Record<string, unknown>> = { min_unit_price: 0 };

type Tell = (path: string) => void;
type KeyOf = (row: unknown) => string;
type Similar = (a: unknown, b: unknown) => boolean;

const hasOwn = (object: object, key: string) => Object.prototype.hasOwnProperty.call(object, key);
const isPlain = (value: unknown): value is JsonObject =>
  typeof value === 'object' && value !== null && !Array.isArray(value);
const isNumber = (value: unknown): value is number => typeof value === 'number' && Number.isFinite(value);
const isText = (value: unknown): value is string => typeof value === 'string';
const isEmpty = (value: unknown) =>
  value === undefined || value === null || value === '' || value === false || (Array.isArray(value) && value.length === 0);
const asList = (value: unknown): unknown[] => (Array.isArray(value) ? value : []);
const member = (value: unknown, key: string): unknown => (isPlain(value) && hasOwn(value, key) ? value[key] : undefined);
const byCodeUnits = (a: string, b: string) => (a < b ? -1 : a > b ? 1 : 0);
const sortedKeys = (...values: unknown[]) =>
  [...new Set(values.flatMap((value) => (isPlain(value) ? Object.keys(value) : [])))].sort(byCodeUnits);
const round3 = (x: number) => Math.round(x * 1000) / 1000;
const isNumericText = (text: string) => text.trim() !== '' && Number.isFinite(Number(text));

/** The text a value shows in the change list. */
export function printable(value: unknown): string {
  if (value === undefined || value === null) return '';
  if (typeof value === 'string') return value;
  if (typeof value === 'number' || typeof value === 'boolean') return String(value);
  if (Array.isArray(value) && value.every((m) => !isPlain(m) && !Array.isArray(m))) return value.map(printable).join(', ');
  return JSON.stringify(value);
}

/** Equality that ignores empties of different kinds and the last bits of floating-point sums. */
export function sameValue(a: unknown, b: unknown): boolean {
  if (isEmpty(a) && isEmpty(b)) return true;
  if (typeof a === 'number' && typeof b === 'number') {
    return a === b || Math.abs(a - b) <= 1e-9 * Math.max(1, Math.abs(a), Math.abs(b));
  }
  if (Array.isArray(a) && Array.isArray(b)) return a.length === b.length && a.every((m, i) => sameValue(m, b[i]));
  if (isPlain(a) && isPlain(b)) return sortedKeys(a, b).every((key) => sameValue(a[key], b[key]));
  return a === b;
}

/** A row's identity lines without the blank ones, or the row itself when it is a text. */
function rowText(row: unknown, keyOf: KeyOf): string {
  if (isText(row)) return row;
  return keyOf(row)
    .split('\n')
    .filter((line) => line.trim() !== '')
    .join(' · ');
}

/** Cuts a path before its first numeric segment: `draft.requirements.2.topic` → `draft.requirements`. */
function listLevel(path: string): string {
  const segments = path.split('.');
  const at = segments.findIndex(isIndex);
  return at < 0 ? path : segments.slice(0, at).join('.');
}

class ChangeWalk {
  readonly values = new Map<string, ValueChange>();
  readonly aPaths = new Map<string, string>();
  readonly added = new Set<string>();
  readonly removed: RemovedRow[] = [];

  record(a: unknown, pa: string, b: unknown, pb: string, wordDiff: boolean, tell: Tell): void {
    const kind = fieldKind(pb, false, b);
    const levelled = kind === 'level' || kind === 'confidence';
    const equal = levelled
      ? sameValue(normaliseFieldValue(kind, pa, a), normaliseFieldValue(kind, pb, b))
      : sameValue(a, b);
    if (equal) return;
    const change: ValueChange = { before: printable(a), after: printable(b) };
    if (wordDiff && !levelled && isText(a) && isText(b) && a !== '' && b !== '') change.words = diffWords(a, b);
    this.values.set(pb, change);
    if (pa !== pb) this.aPaths.set(pb, pa);
    tell(pb);
  }

  /** Matches two lists of rows, walks each pair, and notes the rows added and removed. */
  rows(
    a: unknown,
    pa: string,
    b: unknown,
    pb: string,
    keyOf: KeyOf,
    similar: Similar | undefined,
    walkPair: (i: number, j: number) => void,
    tell: Tell,
  ): RowMatch {
    const older = asList(a);
    const newer = asList(b);
    const match = matchRows(older, newer, keyOf, similar);
    for (const [i, j] of match.pairs) walkPair(i, j);
    for (const j of match.added) {
      this.added.add(`${pb}.${j}`);
      tell(`${pb}.${j}`);
    }
    for (const i of match.removed) {
      this.removed.push({ at: removedAt(match, i, pb), path: `${pa}.${i}`, text: rowText(older[i], keyOf) });
      tell(`${pa}.${i}`);
    }
    return match;
  }

  generic(a: unknown, pa: string, b: unknown, pb: string, tell: Tell): void {
    const keyOf = rowKeyOf(pb);
    if (keyOf) {
      const older = asList(a);
      const newer = asList(b);
      this.rows(a, pa, b, pb, keyOf, undefined, (i, j) => this.generic(older[i], `${pa}.${i}`, newer[j], `${pb}.${j}`, tell), tell);
      return;
    }
    if ((isPlain(a) || isPlain(b)) && (isPlain(a) || isEmpty(a)) && (isPlain(b) || isEmpty(b))) {
      for (const key of sortedKeys(a, b)) this.generic(member(a, key), `${pa}.${key}`, member(b, key), `${pb}.${key}`, tell);
      return;
    }
    const plainList = (value: unknown) => Array.isArray(value) && value.every((m) => !isPlain(m));
    if ((plainList(a) || plainList(b)) && (Array.isArray(a) || isEmpty(a)) && (Array.isArray(b) || isEmpty(b))) {
      const older = asList(a);
      const newer = asList(b);
      for (let k = 0; k < Math.max(older.length, newer.length); k += 1) {
        this.generic(older[k], `${pa}.${k}`, newer[k], `${pb}.${k}`, tell);
      }
      return;
    }
    this.record(a, pa, b, pb, true, tell);
  }

  /** Lines, totals and purchasing rows: only keys both sides have, figures without word diffs. */
  priced(a: unknown, pa: string, b: unknown, pb: string, tell: Tell): void {
    for (const key of sortedKeys(a, b)) {
      if (NEVER_COMPARED.has(key) || !isPlain(a) || !isPlain(b) || !hasOwn(a, key) || !hasOwn(b, key)) continue;
      const va = a[key];
      const vb = b[key];
      const keyOf = hasOwn(PRICED_ROW_KEYS, key) ? PRICED_ROW_KEYS[key] : undefined;
      if (keyOf && Array.isArray(va) && Array.isArray(vb)) {
        const match = matchRows(va, vb, keyOf);
        for (const [i, j] of match.pairs) {
          if (isPlain(va[i]) && isPlain(vb[j])) this.priced(va[i], `${pa}.${key}.${i}`, vb[j], `${pb}.${key}.${j}`, tell);
        }
        if (match.added.length > 0 || match.removed.length > 0) tell(`${pb}.${key}`);
      } else if (isPlain(va) && isPlain(vb)) {
        this.priced(va, `${pa}.${key}`, vb, `${pb}.${key}`, tell);
      } else {
        this.record(va, `${pa}.${key}`, vb, `${pb}.${key}`, false, tell);
      }
    }
  }
}

/** The newer path after which a removed row stood: the last pair above it, else the list itself. */
function removedAt(match: RowMatch, removed: number, listPath: string): string {
  let at = listPath;
  for (const [i, j] of match.pairs) if (i < removed) at = `${listPath}.${j}`;
  return at;
}

const text = (row: unknown, key: string) => {
  const value = member(row, key);
  return isText(value) ? value : isNumber(value) ? String(value) : '';
};

const PRICED_ROW_KEYS: Readonly<Record<string, KeyOf>> = {
  parts: (row) => text(row, 'name'),
  processes: (row) => `${member(row, 'computed') === true ? 'computed\n' : ''}${text(row, 'name')}`,
};

interface PurchaseList {
  keyOf: KeyOf;
  similar: Similar;
}

const boughtList: PurchaseList = {
  keyOf: (row) => `${text(row, 'name')}\n${text(row, 'spec')}\n${text(row, 'unit')}`,
  similar: (a, b) => text(a, 'name') === text(b, 'name') || text(a, 'spec') === text(b, 'spec'),
};

const PURCHASE_LISTS: ReadonlyArray<[string, PurchaseList]> = [
  ['stock', {
    keyOf: (row) => `${text(row, 'material')}\n${text(row, 'thickness_mm')}`,
    similar: (a, b) => text(a, 'material') === text(b, 'material') || text(a, 'thickness_mm') === text(b, 'thickness_mm'),
  }],
  ['parts', boughtList],
  ['outsourced', boughtList],
];

const itemKey: KeyOf = (row) => `${text(row, 'name')}\n${text(row, 'spec')}`;
const itemSimilar: Similar = (a, b) => {
  const same = (key: string) => {
    const x = text(a, key).trim();
    return x !== '' && x === text(b, key).trim();
  };
  return same('name') || same('spec');
};

/** A line's own derived figures; each absent unless all its inputs are numbers. */
function lineFigures(line: unknown): Record<string, number | undefined> {
  const n = (key: string) => {
    const value = member(line, key);
    return isNumber(value) ? value : undefined;
  };
  const sum = (x?: number, y?: number) => (x !== undefined && y !== undefined ? x + y : undefined);
  const profit = n('gross_profit');
  const price = n('price_excl_tax');
  const parts = member(line, 'parts');
  const weights = Array.isArray(parts) ? parts.map((part) => member(part, 'weight_kg')) : undefined;
  return {
    margin: profit !== undefined && price !== undefined ? (price > 0 ? round3(profit / price) : 0) : undefined,
    labor_and_overhead: sum(n('labor_cost'), n('overhead_cost')),
    bought: sum(n('purchased_cost'), n('outsourced_cost')),
    parts_weight_kg: weights?.every(isNumber) ? (weights as number[]).reduce((x, y) => x + y, 0) : undefined,
  };
}

function totalsFigures(side: QuotationSide): Record<string, unknown> {
  const totals = side.priced.totals as unknown;
  const n = (key: string) => {
    const value = member(totals, key);
    return isNumber(value) ? value : undefined;
  };
  const profit = n('gross_profit');
  const excl = n('excl_tax');
  const risks = asList(side.priced.lines).map((line) => member(line, 'risk'));
  const counting = risks.every(isText);
  const count = (test: (risk: string) => boolean) => (counting ? (risks as string[]).filter(test).length : undefined);
  return {
    // A quotation with nothing priced has no margin to speak of, rather than a division by zero.
    margin: profit !== undefined && excl !== undefined ? (excl > 0 ? round3(profit / excl) : 0) : undefined,
    words: n('incl_tax'),
    item_count: asList(side.doc.draft?.items).length,
    flagged_count: count((risk) => risk !== 'none'),
    high_risk_count: count((risk) => risk === 'high'),
    medium_risk_count: count((risk) => risk === 'medium'),
  };
}

const nonBlank = (value: unknown): value is string => isText(value) && value.trim() !== '';

function termOf(side: QuotationSide, key: string): unknown {
  const own = member(side.doc.draft?.terms, key);
  return nonBlank(own) ? own : member(side.doc.pricing?.terms, key);
}

function notesOf(side: QuotationSide): { path: string; notes: unknown } {
  const own = member(side.doc.draft?.terms, 'notes');
  if (Array.isArray(own) && own.length > 0) return { path: 'draft.terms.notes', notes: own };
  return { path: 'pricing.terms.notes', notes: member(side.doc.pricing?.terms, 'notes') };
}

function termKeys(a: QuotationSide, b: QuotationSide): string[] {
  const keys = sortedKeys(a.doc.draft?.terms, a.doc.pricing?.terms, b.doc.draft?.terms, b.doc.pricing?.terms)
    .filter((key) => key !== 'notes');
  return [...TERM_ORDER.filter((key) => keys.includes(key)), ...keys.filter((key) => !TERM_ORDER.includes(key))];
}

const isRateKey = (key: string) => hasOwn(RATE_SCOPES, key);

/** What changed from the older side to the newer one. */
export function compareQuotations(older: QuotationSide, newer: QuotationSide, defaults: Pricing): QuotationChanges {
  const walk = new ChangeWalk();
  const itemMap = new Map<number, number>();
  const entries = new Map<string, QuotationChangeEntry>();
  const add = (entry: QuotationChangeEntry) => {
    if (!entries.has(entry.key)) entries.set(entry.key, entry);
  };
  const fieldEntry: Tell = (path) => {
    const at = listLevel(path);
    add({ key: at, kind: 'field', label: at, pathA: at, pathB: at });
  };
  const draftA = older.doc.draft ?? {};
  const draftB = newer.doc.draft ?? {};

  const items = () => {
    const listA = asList(draftA.items);
    const listB = asList(draftB.items);
    const linesA = asList(older.priced.lines);
    const linesB = asList(newer.priced.lines);
    const placed: { place: number; removed: number; entry: QuotationChangeEntry }[] = [];
    const name = (item: unknown) => text(item, 'name');
    const match = walk.rows(draftA.items, 'draft.items', draftB.items, 'draft.items', itemKey, itemSimilar, () => {}, () => {});
    // The generic row walk above has noted the added and removed items; entries and pairs follow.
    for (const [i, j] of match.pairs) {
      itemMap.set(i, j);
      let changed = false;
      const tell: Tell = () => {
        changed = true;
      };
      walk.generic(listA[i], `draft.items.${i}`, listB[j], `draft.items.${j}`, tell);
      walkLines(walk, linesA[i], i, linesB[j], j, listA[i], listB[j], tell);
      if (changed) {
        placed.push({
          place: j,
          removed: -1,
          entry: { key: `draft.items.${j}`, kind: 'item', item: j, label: name(listB[j]), pathA: `draft.items.${i}`, pathB: `draft.items.${j}` },
        });
      }
    }
    for (const j of match.added) {
      placed.push({ place: j, removed: -1, entry: { key: `draft.items.${j}`, kind: 'item', item: j, label: name(listB[j]), pathB: `draft.items.${j}` } });
    }
    for (const i of match.removed) {
      const at = removedAt(match, i, 'draft.items');
      const place = at === 'draft.items' ? -1 : Number(at.slice('draft.items.'.length));
      placed.push({ place, removed: i, entry: { key: `draft.items.removed.${i}`, kind: 'item', label: name(listA[i]), pathA: `draft.items.${i}` } });
    }
    placed.sort((x, y) => x.place - y.place || x.removed - y.removed);
    for (const { entry } of placed) add(entry);
  };

  const totalsChanged = () => {
    let changed = false;
    const tell: Tell = () => {
      changed = true;
    };
    walk.priced(older.priced.totals, 'totals', newer.priced.totals, 'totals', tell);
    const figuresA = totalsFigures(older);
    const figuresB = totalsFigures(newer);
    for (const figure of Object.keys(figuresB)) {
      walk.record(figuresA[figure], `totals.${figure}`, figuresB[figure], `totals.${figure}`, false, tell);
    }
    for (const [list, { keyOf, similar }] of PURCHASE_LISTS) {
      const a = member(older.priced.purchase, list);
      const b = member(newer.priced.purchase, list);
      const pa = `purchase.${list}`;
      const rowsA = asList(a);
      const rowsB = asList(b);
      walk.rows(a, pa, b, pa, keyOf, similar, (i, j) => walk.priced(rowsA[i], `${pa}.${i}`, rowsB[j], `${pa}.${j}`, tell), tell);
    }
    return changed;
  };

  const terms = () => {
    for (const key of termKeys(older, newer)) {
      const path = `draft.terms.${key}`;
      walk.record(termOf(older, key), path, termOf(newer, key), path, true, fieldEntry);
    }
    const a = notesOf(older);
    const b = notesOf(newer);
    const notesA = asList(a.notes);
    const notesB = asList(b.notes);
    const tell: Tell = () => add({ key: 'draft.terms.notes', kind: 'field', label: 'draft.terms.notes', pathA: a.path, pathB: b.path });
    const byText: KeyOf = (row) => (isText(row) ? row : '');
    walk.rows(a.notes, a.path, b.notes, b.path, byText, undefined,
      (i, j) => walk.record(notesA[i], `${a.path}.${i}`, notesB[j], `${b.path}.${j}`, true, tell), tell);
  };

  const draftKeys = sortedKeys(draftA, draftB);
  const fields = [...DRAFT_ORDER, ...draftKeys.filter((key) => !DRAFT_ORDER.includes(key))];
  for (const field of fields) {
    if (field === 'items') {
      items();
      if (totalsChanged()) add({ key: 'totals', kind: 'total', label: 'totals' });
    } else if (field === 'terms') {
      terms();
    } else {
      walk.generic(member(draftA, field), `draft.${field}`, member(draftB, field), `draft.${field}`, fieldEntry);
    }
  }

  const pricingA = older.doc.pricing ?? {};
  const pricingB = newer.doc.pricing ?? {};
  for (const key of sortedKeys(pricingA, pricingB)) {
    if (key === 'terms') continue;
    let a = member(pricingA, key);
    let b = member(pricingB, key);
    if (a === undefined || a === null || b === undefined || b === null) {
      const fallback = member(defaults, key) ?? member(PRICING_FALLBACK, key);
      if (fallback === undefined || fallback === null) continue;
      if (a === undefined || a === null) a = fallback;
      if (b === undefined || b === null) b = fallback;
    }
    const path = `pricing.${key}`;
    const tell: Tell = isRateKey(key) ? () => add({ key: path, kind: 'rate', label: path, pathA: path, pathB: path }) : fieldEntry;
    walk.generic(a, path, b, path, tell);
  }

  return {
    values: walk.values,
    aPaths: walk.aPaths,
    added: walk.added,
    removed: walk.removed,
    itemMap,
    entries: [...entries.values()],
  };
}

/** The priced line of a pair of items, its derived figures, and the amounts of its bought rows. */
function walkLines(
  walk: ChangeWalk,
  lineA: unknown,
  i: number,
  lineB: unknown,
  j: number,
  itemA: unknown,
  itemB: unknown,
  tell: Tell,
): void {
  walk.priced(lineA, `line.${i}`, lineB, `line.${j}`, tell);
  const figuresA = lineFigures(lineA);
  const figuresB = lineFigures(lineB);
  for (const figure of Object.keys(figuresB)) {
    walk.record(figuresA[figure], `line.${i}.${figure}`, figuresB[figure], `line.${j}.${figure}`, false, tell);
  }
  const amount = (row: unknown) => {
    const qty = member(row, 'qty');
    const cost = member(row, 'unit_cost');
    return isNumber(qty) && isNumber(cost) ? qty * cost : undefined;
  };
  for (const list of ['purchased', 'outsourced']) {
    const rowsA = asList(member(itemA, list));
    const rowsB = asList(member(itemB, list));
    for (const [m, n] of matchRows(rowsA, rowsB, (row) => text(row, 'name')).pairs) {
      const a = amount(rowsA[m]);
      const b = amount(rowsB[n]);
      if (a !== undefined && b !== undefined) {
        walk.record(a, `line.${i}.${list}.${m}.amount`, b, `line.${j}.${list}.${n}.amount`, false, tell);
      }
    }
  }
}

/** Today's date in the page's time zone, as the engine reads dates. */
function today(): string {
  const now = new Date();
  const two = (n: number) => String(n).padStart(2, '0');
  return `${now.getFullYear()}-${two(now.getMonth() + 1)}-${two(now.getDate())}`;
}

/** One side of a compare from a version's saved quotation data; priced again when saved without lines. */
export function toQuotationSide(label: string, saved: Quote, engine: QuoteEngine | null): QuotationSide {
  const doc = docFromQuote(saved);
  if (Array.isArray(saved.lines) && isPlain(saved.totals)) return { label, doc, priced: saved };
  if (!engine) throw new Error(UNPRICED_WITHOUT_ENGINE);
  const answer = previewQuotation(
    engine,
    doc,
    isText(saved.number) ? saved.number : '',
    isText(saved.date) && saved.date !== '' ? saved.date : today(),
    isText(saved.locale) && saved.locale !== '' ? saved.locale : 'zh-CN',
    false,
  );
  if (!answer.quote) throw new Error(UNPRICEABLE);
  return { label, doc, priced: answer.quote };
}

/** The direct changes of a chain compare, each told which version of the chain made it. */
export function attributeQuotationChanges(
  chain: readonly QuotationSide[],
  direct: QuotationChanges,
  defaults: Pricing,
): QuotationChanges {
  const steps = chain.slice(1).map((side, k) => compareQuotations(chain[k]!, side, defaults));
  const madeIn = chain.slice(1).map((side, k) => {
    const previous = chain[k]!;
    return previous.base_job_id != null && previous.base_job_id === side.id ? previous : side;
  });
  const hasItemEntry = (step: QuotationChanges, index: number) =>
    step.entries.some((entry) => entry.kind === 'item' && entry.item === index);
  const olderIndex = (step: QuotationChanges, index: number) => {
    for (const [i, j] of step.itemMap) if (j === index) return i;
    return undefined;
  };

  const stepOf = (entry: QuotationChangeEntry): number | undefined => {
    if (entry.kind !== 'item') {
      for (let k = steps.length - 1; k >= 0; k -= 1) if (steps[k]!.entries.some((e) => e.key === entry.key)) return k;
      return undefined;
    }
    if (entry.item !== undefined) {
      let index: number | undefined = entry.item;
      for (let k = steps.length - 1; k >= 0 && index !== undefined; k -= 1) {
        if (hasItemEntry(steps[k]!, index)) return k;
        index = olderIndex(steps[k]!, index);
      }
      return undefined;
    }
    let index: number | undefined = Number(entry.pathA?.split('.')[2]);
    for (let k = 0; k < steps.length && index !== undefined && Number.isInteger(index); k += 1) {
      const next = steps[k]!.itemMap.get(index);
      if (next === undefined) return k;
      index = next;
    }
    return undefined;
  };

  return {
    ...direct,
    entries: direct.entries.map((entry) => {
      const k = stepOf(entry);
      const { madeBy: _, ...plain } = entry;
      return k === undefined ? plain : { ...plain, madeBy: madeIn[k]!.label };
    }),
  };
}

const NUMBER_FORMAT = /^-?(?:\d{1,3}(?:,\d{3})+|\d+)(?:\.(\d+))?(%)?$/;

interface NumberFormat {
  decimals: number;
  grouped: boolean;
  percent: boolean;
}

function numberFormatOf(printed: string | undefined, percent: boolean): NumberFormat | null {
  const match = printed === undefined ? null : NUMBER_FORMAT.exec(printed);
  if (!match) return null;
  return { decimals: match[1]?.length ?? 0, grouped: printed!.includes(','), percent: percent || match[2] !== undefined };
}

/**
 * The before and after texts of a number as the documents print it, with as many more decimals as
 * it takes to tell the two apart when the printed texts look alike.
 */
export function printedPair(
  change: ValueChange,
  printedBefore: string | undefined | null,
  printedAfter: string | undefined | null,
  percent = false,
): [string, string] {
  const pa = printedBefore ?? undefined;
  const pb = printedAfter ?? undefined;
  if (pa !== undefined && pb !== undefined && pa !== pb) return [pa, pb];
  const formats = [numberFormatOf(pa, percent), numberFormatOf(pb, percent)].filter((f): f is NumberFormat => f !== null);
  if (formats.length === 0 || !isNumericText(change.before) || !isNumericText(change.after)) {
    return [pa ?? change.before, pb ?? change.after];
  }
  const common: NumberFormat = {
    decimals: Math.max(...formats.map((f) => f.decimals)),
    grouped: formats.some((f) => f.grouped),
    percent: formats.some((f) => f.percent),
  };
  const last = Math.max(6, common.decimals);
  const format = (value: string, decimals: number) => {
    const text = new Intl.NumberFormat('en-US', {
      minimumFractionDigits: decimals,
      maximumFractionDigits: decimals,
      useGrouping: common.grouped,
    }).format(Number(value) * (common.percent ? 100 : 1));
    return common.percent ? `${text}%` : text;
  };
  let texts: [string, string] = [change.before, change.after];
  for (let decimals = common.decimals; decimals <= last; decimals += 1) {
    texts = [
      pa !== undefined && pb === undefined ? pa : format(change.before, decimals),
      pb !== undefined && pa === undefined ? pb : format(change.after, decimals),
    ];
    if (texts[0] !== texts[1]) break;
  }
  return texts;
}

/** The string key of a level's or a confidence's label, or undefined for any other value. */
export function levelTextKey(path: string, value: unknown): string | undefined {
  const kind = fieldKind(path, false, value);
  if (kind !== 'level' && kind !== 'confidence') return undefined;
  const normal = normaliseFieldValue(kind, path, value);
  if (!isText(normal)) return undefined;
  return kind === 'level' ? `quoteEditor.levels.${normal}` : `quoteEditor.confidence.${normal}`;
}
