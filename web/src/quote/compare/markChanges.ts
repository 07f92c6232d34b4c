// The changes of a compare drawn on the shown version's mounted document: changed values with
// what the other version had, word diffs, added rows, "gone" rows where the other version had a
// row this one lacks, and the rows that did not change. Agent text only ever goes in as text.
import { formatMoney } from '../money';
import { levelTextKey, printedPair, type QuotationChangeEntry, type QuotationChanges, type ValueChange } from '../quoteChanges';
import { pathsOf } from '../editor/targets';
import { elementPaths, shownText, type PrintedLookup } from './printedLookup';

export interface MarkContext {
  /** "R" and the other version's number. */
  other: string;
  /** "R" and the shown version's number. */
  shown: string;
  /** What the other version prints at a path. */
  printed: PrintedLookup;
  /** The bodies of the other version's documents, where the rows it has and this one lacks are. */
  bodies: readonly ParentNode[];
}

export interface MarkTexts {
  was: (version: string, value: string) => string;
  empty: string;
  replaced: string;
  gone: (other: string, shown: string, text: string) => string;
  open: string;
  /** The label of a level's or a confidence's string key. */
  label: (key: string) => string;
}

/** Removed path → the gone rows inserted for it. */
export type InsertedRows = Map<string, HTMLElement[]>;

export const TITLE_MAX = 200;

/** A title of at most 200 characters: longer ones are cut to 199 and "…", never inside a character. */
export function cutTitle(text: string): string {
  const points = Array.from(text);
  return points.length > TITLE_MAX ? `${points.slice(0, TITLE_MAX - 1).join('')}…` : text;
}

const ROW_INDEX = /\.(0|[1-9]\d*)$/;
const NOTE_ROW = /^(draft\.client_notes|draft\.terms\.notes|pricing\.terms\.notes)\.(0|[1-9]\d*)$/;
const NOTE_FIELD = /^(draft\.client_notes|draft\.terms\.notes|pricing\.terms\.notes)\./;
const isNumeric = (text: string) => text.trim() !== '' && Number.isFinite(Number(text));
const letters = (text: string) => text.replace(/[^\p{L}\p{N}]/gu, '').toLowerCase();
const atOrUnder = (path: string, base: string) => path === base || path.startsWith(`${base}.`);

function rowPaths(element: Element): string[] {
  return pathsOf(element.getAttribute('data-row')) ?? [];
}

/** The table rows holding the figures under a `purchase.…` path. */
function figureRows(root: ParentNode, path: string): Element[] {
  const rows = new Set<Element>();
  for (const element of root.querySelectorAll('[data-d]')) {
    if (element.getAttribute('data-d')!.startsWith(`${path}.`)) {
      const row = element.closest('tr');
      if (row) rows.add(row);
    }
  }
  return [...rows];
}

function rowsHolding(root: ParentNode, path: string): Element[] {
  return [...root.querySelectorAll('[data-row]')].filter((element) => rowPaths(element).includes(path));
}

/** The first element of each run of adjacent sibling rows. */
function runStarts(rows: readonly Element[]): Element[] {
  const set = new Set(rows);
  return rows.filter((row) => !row.previousElementSibling || !set.has(row.previousElementSibling));
}

/** The text a changed value had in the other version, or null when it prints the same. */
function formerText(element: Element, path: string, change: ValueChange, changes: QuotationChanges, context: MarkContext, texts: MarkTexts): string | null {
  const now = shownText(element);
  const printed = context.printed(changes.aPaths.get(path) ?? path);
  if (printed !== undefined && printed === now) return null;
  if (element.tagName === 'IMG') return texts.replaced;
  if (printed !== undefined) return printed;
  if (path === 'totals.words' && isNumeric(change.before)) return formatMoney(Number(change.before));
  const level = levelTextKey(path, change.before);
  if (level) return texts.label(level);
  return printedPair(change, undefined, now, element.hasAttribute('data-pct'))[0];
}

function showWords(element: Element, change: ValueChange): boolean {
  if (!change.words || element.tagName === 'IMG' || element.children.length > 0 || shownText(element) !== change.after) return false;
  const page = element.ownerDocument;
  const parts = change.words.map((part) => {
    if (part.kind === 'same') return page.createTextNode(part.text);
    const run = page.createElement(part.kind === 'removed' ? 'del' : 'ins');
    run.textContent = part.text;
    return run;
  });
  element.replaceChildren(...parts);
  element.classList.add('rk-cmp-words');
  return true;
}

function markValues(desk: HTMLElement, changes: QuotationChanges, context: MarkContext, texts: MarkTexts): void {
  for (const element of desk.querySelectorAll('[data-f], [data-d]')) {
    const path = elementPaths(element).find((candidate) => changes.values.has(candidate));
    if (path === undefined) continue;
    const change = changes.values.get(path)!;
    const former = formerText(element, path, change, changes, context, texts);
    if (former === null) continue;
    element.setAttribute('title', cutTitle(texts.was(context.other, former === '' ? texts.empty : former)));
    if (!showWords(element, change)) element.classList.add('rk-cmp-changed');
  }
}

function markAdded(desk: HTMLElement, changes: QuotationChanges): void {
  for (const element of desk.querySelectorAll('[data-row]')) {
    if (rowPaths(element).some((path) => changes.added.has(path))) element.classList.add('rk-cmp-added');
  }
  for (const path of changes.added) {
    if (path.startsWith('purchase.')) for (const row of figureRows(desk, path)) row.classList.add('rk-cmp-added');
  }
}

/** Where the gone rows of a removed row go: [anchor, placed after it]. */
function placesOf(desk: HTMLElement, at: string): [Element, boolean][] {
  const namesRow = ROW_INDEX.test(at);
  if (at.startsWith('purchase.')) {
    if (namesRow) return figureRows(desk, at).map((row) => [row, true]);
    return runStarts(figureRows(desk, at)).map((row) => [row, false]);
  }
  if (namesRow) return rowsHolding(desk, at).map((row) => [row, true]);
  const listRows = [...desk.querySelectorAll('[data-row]')].filter((element) =>
    rowPaths(element).some((path) => path.startsWith(`${at}.`) && ROW_INDEX.test(path) && path.lastIndexOf('.') === at.length),
  );
  return runStarts(listRows).map((row) => [row, false]);
}

/** The removed row as the other version's documents show it. */
function otherRow(context: MarkContext, path: string): Element | null {
  for (const body of context.bodies) {
    const found = path.startsWith('purchase.') ? figureRows(body, path)[0] : rowsHolding(body, path)[0];
    if (found) return found;
  }
  return null;
}

const HEADING = /^H[1-6]$/;
const VALUE_ATTRIBUTES = ['data-f', 'data-d', 'data-row'] as const;

/** This document's element for an element of the other version, when one is sure to be it. */
function counterpart(desk: HTMLElement, element: Element, shownPath: (otherPath: string) => string): Element | null {
  for (const name of VALUE_ATTRIBUTES) {
    const path = pathsOf(element.getAttribute(name))?.[0];
    if (path === undefined) continue;
    const wanted = shownPath(path);
    const found = [...desk.querySelectorAll(`[${name}]`)].find((candidate) => pathsOf(candidate.getAttribute(name))?.[0] === wanted);
    if (found) return found;
  }
  if (!HEADING.test(element.tagName)) return null;
  const text = element.textContent?.trim() ?? '';
  const same = [...desk.querySelectorAll(element.tagName)].filter((candidate) => candidate.textContent?.trim() === text);
  return same.length === 1 ? same[0]! : null;
}

/**
 * The place of a gone row whose list has no rows left here (it was the list's last row, and the
 * list, often with its heading, is not printed at all): after the nearest block that stood before
 * the row in the other version and that this document still shows.
 */
function placeBefore(desk: HTMLElement, row: Element, changes: QuotationChanges): Element | null {
  const shownOf = new Map<string, string>();
  for (const [shown, other] of changes.aPaths) shownOf.set(other, shown);
  const shownPath = (path: string) => shownOf.get(path) ?? path;
  for (let level: Element | null = row; level && level.parentElement; level = level.parentElement) {
    for (let block = level.previousElementSibling; block; block = block.previousElementSibling) {
      // The block itself, else the last of its elements that this document shows.
      for (const candidate of [block, ...[...block.querySelectorAll('*')].reverse()]) {
        const found = counterpart(desk, candidate, shownPath);
        if (!found) continue;
        let up = found;
        for (let at: Element | null = candidate; at && at !== block; at = at.parentElement) up = up.parentElement ?? up;
        return desk.contains(up) && up !== desk ? up : found;
      }
    }
  }
  return null;
}

function heldCopy(context: MarkContext, path: string, tag: string): HTMLElement | null {
  const found = otherRow(context, path);
  return found && found.tagName === tag ? (found.cloneNode(true) as HTMLElement) : null;
}

function stripAnnotations(element: Element): void {
  for (const node of [element, ...element.querySelectorAll('*')]) {
    for (const name of node.getAttributeNames()) if (name.startsWith('data-')) node.removeAttribute(name);
  }
}

function goneRow(anchor: Element, label: string): { row: HTMLElement; label: HTMLElement } {
  const page = anchor.ownerDocument;
  const text = page.createElement('span');
  text.className = 'rk-cmp-gone__label';
  text.textContent = label;
  let row: HTMLElement;
  if (anchor.tagName === 'TR') {
    row = page.createElement('tr');
    const cell = page.createElement('td');
    const span = [...(anchor as HTMLTableRowElement).cells].reduce((sum, c) => sum + Math.max(1, c.colSpan || 1), 0);
    cell.colSpan = Math.max(1, span);
    cell.appendChild(text);
    row.appendChild(cell);
  } else {
    row = page.createElement(anchor.tagName === 'LI' ? 'li' : 'div');
    row.appendChild(text);
  }
  row.className = 'rk-cmp-gone';
  return { row, label: text };
}

function makeOpener(row: HTMLElement, label: HTMLElement, held: HTMLElement, open: string): void {
  row.title = open;
  row.classList.add('rk-cmp-gone--opens');
  label.setAttribute('role', 'button');
  label.tabIndex = 0;
  label.setAttribute('aria-expanded', 'false');
  const toggle = () => {
    held.hidden = !held.hidden;
    label.setAttribute('aria-expanded', String(!held.hidden));
  };
  row.addEventListener('click', toggle);
  label.addEventListener('keydown', (event) => {
    if (event.key !== 'Enter' && event.key !== ' ') return;
    event.preventDefault();
    toggle();
  });
}

function noteStillShown(desk: HTMLElement, text: string): boolean {
  const wanted = letters(text);
  if (wanted === '') return false;
  return [...desk.querySelectorAll('[data-f]')].some(
    (element) => (pathsOf(element.getAttribute('data-f')) ?? []).some((path) => NOTE_FIELD.test(path)) && letters(element.textContent ?? '').includes(wanted),
  );
}

function markRemoved(desk: HTMLElement, changes: QuotationChanges, context: MarkContext, texts: MarkTexts): InsertedRows {
  const inserted: InsertedRows = new Map();
  // The last node placed after each anchor, so that several gone rows keep their order.
  const lastAfter = new Map<Element, Element>();
  for (const removed of changes.removed) {
    if (NOTE_ROW.test(removed.path) && noteStillShown(desk, removed.text)) continue;
    let places = placesOf(desk, removed.at);
    if (places.length === 0) {
      const shownBefore = otherRow(context, removed.path);
      const anchor = shownBefore && placeBefore(desk, shownBefore, changes);
      const last = anchor ?? desk.lastElementChild;
      places = last ? [[last, true]] : [];
    }
    for (const [anchor, after] of places) {
      const { row, label } = goneRow(anchor, texts.gone(context.other, context.shown, removed.text));
      const held = heldCopy(context, removed.path, anchor.tagName);
      if (held) {
        stripAnnotations(held);
        held.classList.add('rk-cmp-held');
        held.hidden = true;
        makeOpener(row, label, held, texts.open);
      }
      const placed = held ? [row, held] : [row];
      if (after) {
        const previous = lastAfter.get(anchor) ?? anchor;
        previous.after(...placed);
        lastAfter.set(anchor, placed[placed.length - 1]!);
      } else {
        anchor.before(...placed);
      }
      inserted.set(removed.path, [...(inserted.get(removed.path) ?? []), row]);
    }
  }
  return inserted;
}

/** Marks every change on the desk; answers the gone rows inserted for each removed path. */
export function markQuotationChanges(desk: HTMLElement, changes: QuotationChanges, context: MarkContext, texts: MarkTexts): InsertedRows {
  markValues(desk, changes, context, texts);
  markAdded(desk, changes);
  return markRemoved(desk, changes, context, texts);
}

const MARKED = '.rk-cmp-changed, .rk-cmp-words, .rk-cmp-added, .rk-cmp-gone';

/** Every row that neither changed nor holds a change, for the only-changes view to hide. */
export function markUnchangedRows(desk: HTMLElement): void {
  for (const row of desk.querySelectorAll('[data-row]')) {
    if (row.matches(MARKED) || row.querySelector(MARKED)) continue;
    row.classList.add('rk-cmp-same');
  }
}

/** True for an element that takes up space in its document (its desk may be on a hidden sheet). */
function takesSpace(desk: HTMLElement, element: Element): boolean {
  if (element.closest('[hidden], .rk-cmp-held')) return false;
  return desk.getClientRects().length === 0 || element.getClientRects().length > 0;
}

/** Where an entry of the change list shows on a desk, in document order. */
export function entryElements(desk: HTMLElement, entry: QuotationChangeEntry, side: 'a' | 'b', inserted: InsertedRows): Element[] {
  const mine = side === 'a' ? entry.pathA : entry.pathB;
  const other = side === 'a' ? entry.pathB : entry.pathA;
  const found = new Set<Element>();
  const goneUnder = (base: string | undefined) => {
    if (base === undefined) return;
    for (const [path, rows] of inserted) if (atOrUnder(path, base)) for (const row of rows) found.add(row);
  };
  const withPath = (test: (path: string) => boolean, attributes: readonly string[]) => {
    for (const element of desk.querySelectorAll(attributes.map((name) => `[${name}]`).join(', '))) {
      if (attributes.some((name) => (pathsOf(element.getAttribute(name)) ?? []).some(test))) found.add(element);
    }
  };
  if (entry.kind === 'item') {
    if (mine !== undefined) {
      const index = mine.split('.')[2]!;
      for (const element of desk.querySelectorAll(`[data-item="${index}"]`)) found.add(element);
      withPath((path) => atOrUnder(path, mine) || path.startsWith(`line.${index}.`), ['data-f', 'data-d', 'data-row', 'data-list']);
    }
    goneUnder(other);
  } else if (entry.kind === 'field') {
    if (mine !== undefined) withPath((path) => atOrUnder(path, mine), ['data-f', 'data-d', 'data-row', 'data-list']);
    goneUnder(other);
  } else if (entry.kind === 'rate') {
    withPath((path) => path === entry.key, ['data-f']);
  } else {
    withPath((path) => path.startsWith('totals.'), ['data-d']);
  }
  return [...found]
    .filter((element) => takesSpace(desk, element))
    .sort((x, y) => (x.compareDocumentPosition(y) & Node.DOCUMENT_POSITION_FOLLOWING ? -1 : 1));
}
