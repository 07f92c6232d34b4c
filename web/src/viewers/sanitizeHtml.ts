// HTML documents from outside (the engine's quotations, agents' outputs, files in archives)
// made safe and self-contained: only an allowed set of elements and attributes survives, no
// script or handler, no address outside the document, and the styles are kept as text.

/** A cleaned document. Never changed after it is made: every mount clones `body`. */
export interface SanitizedDocument {
  /** The document's style sheets, cleaned. */
  readonly css: string;
  /** The cleaned body, a fragment of the page's own document. */
  readonly body: DocumentFragment;
  readonly title: string;
}

export const ALLOWED_ELEMENTS: ReadonlySet<string> = new Set([
  'article', 'section', 'header', 'footer', 'main', 'aside', 'nav', 'div', 'span', 'p', 'br', 'hr',
  'h1', 'h2', 'h3', 'h4', 'h5', 'h6', 'strong', 'b', 'em', 'i', 'u', 's', 'small', 'sub', 'sup', 'mark',
  'code', 'pre', 'blockquote', 'ul', 'ol', 'li', 'dl', 'dt', 'dd', 'table', 'caption', 'colgroup', 'col',
  'thead', 'tbody', 'tfoot', 'tr', 'th', 'td', 'img', 'figure', 'figcaption',
]);

/** Left out together with everything inside them. */
export const DROPPED_ELEMENTS: ReadonlySet<string> = new Set([
  'script', 'style', 'iframe', 'frame', 'object', 'embed', 'form', 'template', 'noscript', 'svg', 'math', 'link', 'meta', 'base',
]);

export const ALLOWED_ATTRIBUTES: ReadonlySet<string> = new Set(['class', 'colspan', 'rowspan', 'lang', 'dir', 'title', 'alt', 'aria-hidden', 'style']);

/** The quotation engine's annotations, which the editable quotation reads from the mounted document. */
export const ANNOTATION_ATTRIBUTES: ReadonlySet<string> = new Set([
  'data-f', 'data-d', 'data-set', 'data-incl', 'data-hand', 'data-computed', 'data-pct', 'data-row', 'data-list', 'data-item', 'data-formula', 'data-inputs',
]);

const IMAGE_DATA_URL = /^data:image\/(?:png|jpg|jpeg|gif|webp);/i;

/** The index just past the string whose quote is at `start`; a string left open ends at its line's end. */
function stringEnd(css: string, start: number): number {
  const quote = css[start];
  for (let i = start + 1; i < css.length; i++) {
    if (css[i] === '\\') i++;
    else if (css[i] === quote) return i + 1;
    else if (css[i] === '\n') return i;
  }
  return css.length;
}

const startsAtRule = (piece: string) => piece.replace(/\/\*[\s\S]*?(?:\*\/|$)/g, '').trimStart().startsWith('@');

/**
 * Style text without any declaration or at-rule (with its block) that holds a backslash. An
 * escape can spell what the cleaning looks for ("@\69mport", "\75 rl(") so that no pattern
 * sees it, while a style element still reads it as written. Selectors keep their escapes: a
 * selector fetches nothing. Comments, strings and parentheses are stepped over, so that their
 * semicolons and braces split nothing.
 */
function dropEscaped(css: string): string {
  let kept = '';
  let start = 0;
  let parens = 0;
  let dropping = 0;
  for (let i = 0; i < css.length; i++) {
    const c = css[i];
    if (c === '\\') {
      i++;
      continue;
    }
    if (c === '/' && css[i + 1] === '*') {
      const end = css.indexOf('*/', i + 2);
      i = end < 0 ? css.length : end + 1;
      continue;
    }
    if (c === '"' || c === "'") {
      i = stringEnd(css, i) - 1;
      continue;
    }
    if (c === '(' || c === '[') parens++;
    else if ((c === ')' || c === ']') && parens > 0) parens--;
    if (parens > 0 || (c !== ';' && c !== '{' && c !== '}')) continue;
    if (dropping > 0) {
      dropping += c === '{' ? 1 : c === '}' ? -1 : 0;
      if (dropping === 0) start = i + 1;
      continue;
    }
    const piece = css.slice(start, i);
    if (!piece.includes('\\') || (c === '{' && !startsAtRule(piece))) kept += piece + c;
    else if (c === '{') {
      dropping = 1;
      continue;
    } else if (c === '}') kept += c;
    start = i + 1;
  }
  const rest = css.slice(start);
  return dropping > 0 || rest.includes('\\') ? kept : kept + rest;
}

/** Style text without escapes, imports, outside addresses or script expressions. */
export function cleanCss(css: string): string {
  return dropEscaped(css)
    .replace(/@import[^;]*;?/gi, '')
    .replace(/url\((?!\s*['"]?data:)[^)]*\)/gi, 'none')
    .replace(/expression\s*\(/gi, '');
}

/**
 * The browser reads escapes such as "\75 rl(" as the words the cleaning looks for. Where it
 * can read a sheet, its own reading is cleaned too, and replaces the text only when that
 * finds something; otherwise the sheet stays as written.
 */
function cleanSheet(css: string): string {
  const known = cleanedSheets.get(css);
  if (known !== undefined) return known;
  const cleaned = readCleanSheet(css);
  if (cleanedSheets.size >= KEPT_SHEETS) cleanedSheets.delete(cleanedSheets.keys().next().value!);
  cleanedSheets.set(css, cleaned);
  return cleaned;
}

/**
 * The last sheets cleaned: a document shown again after an edit carries the same style text, and
 * the browser's reading of it is the dearest part of cleaning it. A few are kept, as the
 * quotation editor's two sheets are cleaned in turn.
 */
const cleanedSheets = new Map<string, string>();
const KEPT_SHEETS = 4;

function readCleanSheet(css: string): string {
  const cleaned = cleanCss(css);
  if (typeof CSSStyleSheet !== 'function' || !('replaceSync' in CSSStyleSheet.prototype)) return cleaned;
  const sheet = new CSSStyleSheet();
  try {
    sheet.replaceSync(cleaned);
  } catch {
    return cleaned;
  }
  const read = Array.from(sheet.cssRules, (rule) => rule.cssText).join('\n');
  return cleanCss(read) === read ? cleaned : cleanCss(read);
}

function copyCleanAttributes(from: Element, to: HTMLElement): void {
  const tag = to.localName;
  for (const attribute of Array.from(from.attributes)) {
    const name = attribute.name.toLowerCase();
    if (name === 'src') {
      if (tag === 'img' && IMAGE_DATA_URL.test(attribute.value)) to.setAttribute('src', attribute.value);
    } else if (name === 'style') {
      // Set through the style object: the page's policy refuses inline style attributes but
      // not styles set by script, and the browser's own reading of the declarations is
      // cleaned once more, so that escapes cannot spell what the first cleaning removed.
      to.style.cssText = cleanCss(attribute.value);
      const read = to.style.cssText;
      if (cleanCss(read) !== read) to.style.cssText = cleanCss(read);
    } else if (ALLOWED_ATTRIBUTES.has(name) || ANNOTATION_ATTRIBUTES.has(name)) {
      to.setAttribute(name, attribute.value);
    }
  }
}

/** A copy under way: for each level, the nodes to copy, how far it got, and where they go. */
type Copying = { nodes: ChildNode[]; at: number; into: Node }[];

const startCopy = (from: Node, into: Node): Copying => [{ nodes: Array.from(from.childNodes), at: 0, into }];

/**
 * Copies what is allowed of the nodes under way, in document order, until `until` (a time of
 * `performance.now()`) has passed; answers whether the copy is done.
 */
function copySome(copying: Copying, page: Document, until = Infinity): boolean {
  let count = 0;
  while (copying.length > 0) {
    const level = copying[copying.length - 1]!;
    if (level.at === level.nodes.length) {
      copying.pop();
      continue;
    }
    const child = level.nodes[level.at++]!;
    if (child.nodeType === Node.TEXT_NODE) {
      level.into.appendChild(page.createTextNode(child.nodeValue ?? ''));
    } else if (child.nodeType === Node.ELEMENT_NODE) {
      const element = child as Element;
      const tag = element.localName.toLowerCase();
      if (DROPPED_ELEMENTS.has(tag)) continue;
      if (!ALLOWED_ELEMENTS.has(tag)) {
        // Unwrapped: its children take its place.
        copying.push({ nodes: Array.from(element.childNodes), at: 0, into: level.into });
        continue;
      }
      const copy = page.createElement(tag);
      copyCleanAttributes(element, copy);
      if (tag === 'img' && !copy.hasAttribute('src')) continue;
      level.into.appendChild(copy);
      copying.push({ nodes: Array.from(element.childNodes), at: 0, into: copy });
    }
    if ((++count & 63) === 0 && performance.now() > until) return false;
  }
  return true;
}

/** Parses an HTML text (no script runs, nothing is fetched) and keeps only what is allowed. */
export function sanitizeHtml(html: string, page: Document = document): SanitizedDocument {
  const parsed = new DOMParser().parseFromString(html, 'text/html');
  const body = page.createDocumentFragment();
  if (parsed.body) copySome(startCopy(parsed.body, body), page);
  return { css: parsedCss(parsed), body, title: parsed.title };
}

const parsedCss = (parsed: Document) => cleanSheet(Array.from(parsed.querySelectorAll('style'), (style) => style.textContent ?? '').join('\n'));

/** The longest the page copies a document without a break, in ms. */
const SLICE_MS = 8;

/**
 * `sanitizeHtml` for a long document, copied in slices of a few milliseconds with a task between
 * them, so that the page goes on answering. Rejects with an AbortError once `signal` aborts.
 */
export async function sanitizeHtmlInSlices(html: string, signal: AbortSignal, page: Document = document): Promise<SanitizedDocument> {
  signal.throwIfAborted();
  const parsed = new DOMParser().parseFromString(html, 'text/html');
  const body = page.createDocumentFragment();
  if (parsed.body) {
    const copying = startCopy(parsed.body, body);
    while (!copySome(copying, page, performance.now() + SLICE_MS)) {
      await new Promise((resolve) => setTimeout(resolve, 0));
      signal.throwIfAborted();
    }
  }
  return { css: parsedCss(parsed), body, title: parsed.title };
}

/**
 * A piece of a document's body (elements and text, such as table rows or sections) cleaned
 * under the same rules, as if it stood in its place in the document: a template holds it
 * while it is parsed, which takes any content (table rows too) without a parent around it.
 * Style elements in the piece are dropped like every other one: their text belongs to a
 * whole document's `css`.
 */
export function sanitizeFragment(html: string, page: Document = document): DocumentFragment {
  const parsed = new DOMParser().parseFromString(`<!doctype html><body><template>${html}</template>`, 'text/html');
  const holder = parsed.body?.firstElementChild;
  const body = page.createDocumentFragment();
  if (holder instanceof HTMLTemplateElement) copySome(startCopy(holder.content, body), page);
  return body;
}
