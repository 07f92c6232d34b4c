// Shows a sanitised document in an open shadow root as an A4 sheet on a grey desk, where its
// own styles and the application's cannot reach each other.
import type { SanitizedDocument } from './sanitizeHtml';

/** 210 mm at 96 pixels per inch (793.70 px) and the desk's two 16 px paddings. */
export const FIT_WIDTH = 825.7;

export const DESK_CSS = `:host { all: initial; display: block; }
.rk-desk { padding: 16px; display: flex; flex-direction: row; justify-content: center; }
.rk-desk > .pq { flex: none; width: 210mm; max-width: none; min-height: 297mm; padding: 16mm 15mm 14mm; box-shadow: 0 1px 2px rgba(15,27,42,.10), 0 8px 28px rgba(15,27,42,.16); }
@media print {
  .rk-desk { padding: 0; display: block; }
  .rk-desk > .pq { width: auto; min-height: 0; padding: 0; box-shadow: none; }
}`;

/** The style text of a mount: the document's, then the desk's, then the caller's. */
export function shadowCss(doc: SanitizedDocument, extraCss = ''): string {
  return `${doc.css}\n${DESK_CSS}${extraCss ? `\n${extraCss}` : ''}`;
}

/**
 * Styles of a shadow root. The page's policy refuses style elements without its nonce, so the
 * text goes in as a constructed style sheet where the browser has them, else as an element.
 */
function applyStyles(root: ShadowRoot, css: string): void {
  if ('adoptedStyleSheets' in root && typeof CSSStyleSheet === 'function' && 'replaceSync' in CSSStyleSheet.prototype) {
    const sheet = new CSSStyleSheet();
    sheet.replaceSync(css);
    root.adoptedStyleSheets = [sheet];
    return;
  }
  const style = root.ownerDocument.createElement('style');
  style.textContent = css;
  root.appendChild(style);
}

/** Replaces the whole content of the host's open shadow root (attached when missing) with the document; answers the desk. */
export function mountShadowDocument(host: HTMLElement, doc: SanitizedDocument, extraCss = ''): HTMLElement {
  const root = host.shadowRoot ?? host.attachShadow({ mode: 'open' });
  root.replaceChildren();
  applyStyles(root, shadowCss(doc, extraCss));
  const desk = root.ownerDocument.createElement('div');
  desk.className = 'rk-desk';
  desk.appendChild(doc.body.cloneNode(true));
  root.appendChild(desk);
  return desk;
}

/** The zoom that fits the sheet into a width: never above 1. */
export function fitZoom(width: number): number {
  return Math.min(1, width / FIT_WIDTH);
}
