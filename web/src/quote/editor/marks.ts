// The editor's marks on a mounted document: changed values, values with errors (whose texts
// become the element's title, the document's own title coming back when the error goes), the
// value in focus and the values its formula uses; and the "+" buttons under the lists.
import type { PreviewIssue } from '../records';
import type { Touched } from './patchDocument';
import { pathsOf } from './targets';

type Root = ParentNode & Node;

const holds = (el: Element, attribute: string, path: string) => (pathsOf(el.getAttribute(attribute)) ?? []).includes(path);

const PATH_TEXT = /^[\w.]+$/;
/** Above this many paths one walk over the document's elements beats a selector of them all. */
const MANY_PATHS = 200;

/**
 * The elements whose space-separated `attribute` holds one of the paths (or, `exact`, equals
 * one), in document order. The browser's own selector matching finds them without reading
 * every element's paths in script; a path that is not plain path text is looked for by reading.
 */
function elementsWith(root: Root, attribute: string, paths: readonly string[], exact = false): Element[] {
  if (paths.length === 0) return [];
  if (paths.length <= MANY_PATHS && paths.every((path) => PATH_TEXT.test(path))) {
    return Array.from(root.querySelectorAll(paths.map((path) => `[${attribute}${exact ? '' : '~'}="${path}"]`).join(', ')));
  }
  const wanted = new Set(paths);
  return Array.from(root.querySelectorAll(`[${attribute}]`)).filter((el) =>
    exact ? wanted.has(el.getAttribute(attribute)!) : (pathsOf(el.getAttribute(attribute)) ?? []).some((path) => wanted.has(path)),
  );
}

/** The elements showing an issue's path: those of the first attribute that has any. */
export function issueElements(root: Root, path: string): Element[] {
  for (const attribute of ['data-f', 'data-row', 'data-list']) {
    const found = elementsWith(root, attribute, [path]).filter((el) => holds(el, attribute, path));
    if (found.length > 0) return found;
  }
  return [];
}

/**
 * The changed and error marks of one mounted document, with the titles they replaced. A patch
 * may since have given an element the title of a new document: that one stays.
 */
export class DocumentMarks {
  private replaced = new Map<Element, { title: string | null; set: string }>();
  private marked = new Set<Element>();
  /** The changed paths and issues the marks on screen show. */
  private applied: { changed: ReadonlySet<string>; issues: readonly PreviewIssue[] } | null = null;

  /** The titles belong to a document that is gone. */
  forget(): void {
    this.replaced.clear();
    this.marked.clear();
    this.applied = null;
  }

  /**
   * Brings the marks up to date after a patch that put `touched` on screen (null: anything may
   * have changed). With the same changed paths and no issues before or after, only what the
   * patch touched is looked at: an element it left alone keeps its marks, which are still right.
   */
  update(root: Root, changed: ReadonlySet<string>, issues: readonly PreviewIssue[], textOf: (issue: PreviewIssue) => string, touched: Touched | null): void {
    const applied = this.applied;
    if (!touched || !applied || issues.length > 0 || applied.issues.length > 0 || !sameSet(changed, applied.changed)) {
      this.apply(root, changed, issues, textOf);
      return;
    }
    for (const el of this.marked) if (!el.isConnected) this.marked.delete(el);
    const paths = [...changed];
    const mark = (el: Element) => {
      const on = (pathsOf(el.getAttribute('data-f')) ?? []).some((path) => changed.has(path));
      el.classList.toggle('rk-qe-changed', on);
      if (on) this.marked.add(el);
    };
    touched.changed.forEach(mark);
    if (paths.length > 0) for (const el of within(touched.inserted, '[data-f]')) mark(el);
    this.applied = { changed, issues };
  }

  clear(): void {
    for (const el of this.marked) el.classList.remove('rk-qe-changed', 'rk-qe-error');
    this.marked.clear();
    for (const [el, { title, set }] of this.replaced) {
      if (el.getAttribute('title') !== set) continue;
      if (title === null) el.removeAttribute('title');
      else el.setAttribute('title', title);
    }
    this.replaced.clear();
    this.applied = null;
  }

  apply(root: Root, changed: ReadonlySet<string>, issues: readonly PreviewIssue[], textOf: (issue: PreviewIssue) => string): void {
    this.clear();
    this.applied = { changed, issues };
    for (const el of elementsWith(root, 'data-f', [...changed])) {
      el.classList.add('rk-qe-changed');
      this.marked.add(el);
    }
    const texts = new Map<Element, string[]>();
    for (const issue of issues) {
      if (!issue.path) continue;
      for (const el of issueElements(root, issue.path)) {
        const list = texts.get(el) ?? [];
        list.push(textOf(issue));
        texts.set(el, list);
      }
    }
    const titles = new Map<Element, string[]>();
    for (const [el, list] of texts) {
      el.classList.add('rk-qe-error');
      this.marked.add(el);
      // An empty placeholder has the field's label as its title; the issue goes on its parent.
      const titled = el.classList.contains('pq-empty') && el.parentElement ? el.parentElement : el;
      titles.set(titled, [...(titles.get(titled) ?? []), ...list]);
    }
    for (const [el, list] of titles) {
      const set = list.join('\n');
      this.replaced.set(el, { title: el.getAttribute('title'), set });
      el.setAttribute('title', set);
    }
  }
}

/** The elements each document's focus marks are on. */
const focusMarked = new WeakMap<Root, Element[]>();

/** Marks the value in focus and the values its formula uses. */
export function markFocus(root: Root, active: Element | null, uses: readonly string[] | null): void {
  for (const el of focusMarked.get(root) ?? []) el.classList.remove('rk-qe-focus', 'rk-qe-used');
  const marked: Element[] = [];
  focusMarked.set(root, marked);
  if (!active || !root.contains(active)) return;
  active.classList.add('rk-qe-focus');
  marked.push(active);
  if (!uses || uses.length === 0) return;
  const activeD = active.getAttribute('data-d');
  const activeF = active.getAttribute('data-f');
  const used = new Set([...elementsWith(root, 'data-d', uses, true), ...elementsWith(root, 'data-f', uses)]);
  for (const el of used) {
    if (el.getAttribute('data-d') === activeD && el.getAttribute('data-f') === activeF) continue;
    el.classList.add('rk-qe-used');
    marked.push(el);
  }
}

/** A text as a quoted CSS string. */
export function cssString(text: string): string {
  return `"${text.replace(/\\/g, '\\\\').replace(/"/g, '\\"').replace(/[\r\n\f]+/g, ' ')}"`;
}

export interface AddKind {
  kind: string;
  label: string;
}

/** How many columns the table's first row spans; 1 without one. */
function firstRowSpan(body: Element): number {
  const table = body.closest('table');
  const row = table?.querySelector('tr');
  if (!row) return 1;
  let span = 0;
  for (const cell of row.children) span += Math.max(1, Number(cell.getAttribute('colspan')) || 1);
  return Math.max(1, span);
}

const sameSet = (a: ReadonlySet<string>, b: ReadonlySet<string>) => a === b || (a.size === b.size && [...a].every((path) => b.has(path)));

/** The elements in (and of) the subtrees given that match a selector, in order. */
function within(roots: readonly Node[], selector: string): Element[] {
  const found: Element[] = [];
  for (const root of roots) {
    if (root instanceof Element && root.matches(selector)) found.push(root);
    if ('querySelectorAll' in root) found.push(...(root as ParentNode).querySelectorAll(selector));
  }
  return found;
}

/**
 * Puts one "+" button per kind into a new last child of every list that takes rows, in the
 * subtrees given (a whole document, or what a patch put in anew): a row spanning the table for a
 * table body, an entry for a list, else a block. A list that kept its buttons keeps them.
 * Buttons put into a document not shown take no focus (`tabbable`).
 */
export function addListButtons(roots: readonly Node[], adds: (list: string) => readonly AddKind[], onAdd: (list: string, kind: string) => void, tabbable = true): void {
  for (const list of within(roots, '[data-list]')) {
    const page = list.ownerDocument;
    if (list.lastElementChild?.classList.contains('rk-qe-adds')) continue;
    const path = list.getAttribute('data-list') ?? '';
    const kinds = adds(path);
    if (kinds.length === 0) continue;
    let holder: HTMLElement;
    let container: HTMLElement;
    if (list.localName === 'tbody') {
      container = page.createElement('tr');
      holder = page.createElement('td');
      holder.setAttribute('colspan', String(firstRowSpan(list)));
      container.appendChild(holder);
    } else {
      container = page.createElement(list.localName === 'ol' || list.localName === 'ul' ? 'li' : 'div');
      holder = container;
    }
    container.className = 'rk-qe-adds';
    for (const { kind, label } of kinds) {
      // A button that takes the focus only while its document lets it (setAddsTabbable).
      const button = page.createElement('span');
      button.setAttribute('role', 'button');
      button.className = 'rk-qe-add';
      if (tabbable) button.tabIndex = 0;
      const plus = page.createElement('span');
      plus.setAttribute('aria-hidden', 'true');
      plus.textContent = '+';
      button.append(plus, page.createTextNode(label));
      button.addEventListener('mousedown', (event) => event.preventDefault());
      button.addEventListener('click', () => onAdd(path, kind));
      button.addEventListener('keydown', (event) => {
        if (event.key !== 'Enter' && event.key !== ' ') return;
        event.preventDefault();
        onAdd(path, kind);
      });
      holder.appendChild(button);
    }
    list.appendChild(container);
  }
}

/**
 * Lets the "+" buttons of a document take the focus, or takes it from them (out of the keyboard's
 * order, and refusing a focus given them) while the document is not shown. Only an attribute no
 * rule reads changes, which is why they are no native buttons (focusable always): hiding or
 * disabling them by a style would restyle each of the thousands a long cost sheet holds, and lay
 * its cards out anew, at every switch of the sheets.
 */
export function setAddsTabbable(root: ParentNode, tabbable: boolean): void {
  for (const button of root.querySelectorAll<HTMLElement>('.rk-qe-add')) {
    if (tabbable) button.tabIndex = 0;
    else button.removeAttribute('tabindex');
  }
}
