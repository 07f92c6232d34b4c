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

/** Style text without imports, outside addresses or script expressions. */
export function cleanCss(css: string): string {
  return css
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

function copyChildren(from: Node, into: Node, page: Document): void {
  for (const child of Array.from(from.childNodes)) {
    if (child.nodeType === Node.TEXT_NODE) {
      into.appendChild(page.createTextNode(child.nodeValue ?? ''));
      continue;
    }
    if (child.nodeType !== Node.ELEMENT_NODE) continue;
    const element = child as Element;
    const tag = element.localName.toLowerCase();
    if (DROPPED_ELEMENTS.has(tag)) continue;
    if (!ALLOWED_ELEMENTS.has(tag)) {
      copyChildren(element, into, page);
      continue;
    }
    const copy = page.createElement(tag);
    copyCleanAttributes(element, copy);
    if (tag === 'img' && !copy.hasAttribute('src')) continue;
    into.appendChild(copy);
    copyChildren(element, copy, page);
  }
}

/** Parses an HTML text (no script runs, nothing is fetched) and keeps only what is allowed. */
export function sanitizeHtml(html: string, page: Document = document): SanitizedDocument {
  const parsed = new DOMParser().parseFromString(html, 'text/html');
  const css = cleanSheet(Array.from(parsed.querySelectorAll('style'), (style) => style.textContent ?? '').join('\n'));
  const body = page.createDocumentFragment();
  if (parsed.body) copyChildren(parsed.body, body, page);
  return { css, body, title: parsed.title };
}
