// Shows a sanitised document in an open shadow root as an A4 sheet on a grey desk, where its
// own styles and the application's cannot reach each other.
import type { SanitizedDocument } from './sanitizeHtml';

/** 210 mm at 96 pixels per inch (793.70 px) and the desk's two 16 px paddings. */
export const FIT_WIDTH = 825.7;

/**
 * The desk's rules. The host's are important, so that a document's own rule on `:host` cannot
 * take it out of the page's flow; what a document does to its own boxes is held on screen by
 * the frame around the host (SHADOW_FRAME_CLASS). A shown document is a sheet of paper in
 * either theme: its sheet (or, without one, the desk it lies on) is white with dark ink, as it
 * would print, under any background and colour of the document's own (the rule weighs nothing).
 * The engine's sheet is centred by the desk's flex row; any other document flows as written, its
 * top-level elements one below the other at the desk's width (DESK_FLOW_CLASS).
 */
export const DESK_CSS = `:host { all: initial !important; display: block !important; }
.rk-desk { padding: 16px; display: flex; flex-direction: row; justify-content: center; }
.rk-desk--flow { display: block; }
:where(.rk-desk > .pq), :where(.rk-desk--flow) { background: #fff; color: #1a1a1a; }
.rk-desk > .pq { flex: none; width: 210mm; max-width: none; min-height: 297mm; padding: 16mm 15mm 14mm; box-shadow: 0 1px 2px rgba(15,27,42,.10), 0 8px 28px rgba(15,27,42,.16); }
@media print {
  .rk-desk { padding: 0; display: block; }
  .rk-desk > .pq { width: auto; min-height: 0; padding: 0; box-shadow: none; }
}`;

/**
 * The class of the page's element around a shadow host. On screen it contains layout and paint,
 * so that a document's fixed or overflowing boxes stay inside it and cannot cover the program.
 * It has to be outside the shadow root: a document can outdo any rule on `:host`.
 */
export const SHADOW_FRAME_CLASS = 'rk-shadow-doc';

/**
 * The style texts of a mount, each a sheet of its own: the document's, the desk's, then the
 * caller's. A document whose text ends inside a comment or a block (a file cut short) then
 * swallows nothing of the others.
 */
function shadowSheets(doc: SanitizedDocument, extraCss = ''): string[] {
  return extraCss ? [doc.css, DESK_CSS, extraCss] : [doc.css, DESK_CSS];
}

/**
 * Styles of a shadow root. The page's policy refuses style elements without its nonce, so the
 * texts go in as constructed style sheets where the browser has them, else as elements.
 */
function applyStyles(root: ShadowRoot, texts: string[]): void {
  if ('adoptedStyleSheets' in root && typeof CSSStyleSheet === 'function' && 'replaceSync' in CSSStyleSheet.prototype) {
    root.adoptedStyleSheets = texts.map((text) => {
      const sheet = new CSSStyleSheet();
      sheet.replaceSync(text);
      return sheet;
    });
    return;
  }
  for (const text of texts) {
    const style = root.ownerDocument.createElement('style');
    style.textContent = text;
    root.appendChild(style);
  }
}

/** The desk's modifier for a document that is not the engine's sheet: it flows as a block. */
export const DESK_FLOW_CLASS = 'rk-desk--flow';

/** Whether a document is the engine's: a sheet of class `pq` at its top. */
const isSheet = (doc: SanitizedDocument) => Array.from(doc.body.children).some((element) => element.classList.contains('pq'));

/** Empties the host's open shadow root (attached when missing), styles it and answers its empty desk. */
function emptyDesk(host: HTMLElement, doc: SanitizedDocument, extraCss: string): HTMLElement {
  const root = host.shadowRoot ?? host.attachShadow({ mode: 'open' });
  root.replaceChildren();
  applyStyles(root, shadowSheets(doc, extraCss));
  const desk = root.ownerDocument.createElement('div');
  desk.className = isSheet(doc) ? 'rk-desk' : `rk-desk ${DESK_FLOW_CLASS}`;
  root.appendChild(desk);
  return desk;
}

/**
 * Replaces the whole content of the host's open shadow root (attached when missing) with the
 * document; answers the desk. On screen the host belongs inside an element of SHADOW_FRAME_CLASS.
 */
export function mountShadowDocument(host: HTMLElement, doc: SanitizedDocument, extraCss = ''): HTMLElement {
  const desk = emptyDesk(host, doc, extraCss);
  desk.appendChild(doc.body.cloneNode(true));
  return desk;
}

/**
 * The most nodes one piece of a mount adds: a few screens of a report's rows. A piece costs the
 * window less for its own nodes than for laying out again what it joins (a long table lays out
 * its rows anew for each piece), so fewer, larger pieces show the whole sooner at the same hold.
 */
export const PIECE_NODES = 4000;

/** A mount under way: for each level, the nodes to copy, how far it got, and where they go. */
type Mounting = { nodes: NodeListOf<ChildNode>; at: number; into: Node }[];

/** Adds the next piece of the document, in document order; answers whether it is all there. */
function mountPiece(mounting: Mounting): boolean {
  let count = 0;
  while (mounting.length > 0) {
    const level = mounting[mounting.length - 1]!;
    if (level.at === level.nodes.length) {
      mounting.pop();
      continue;
    }
    if (count++ === PIECE_NODES) return false;
    const node = level.nodes[level.at++]!;
    const copy = level.into.appendChild(node.cloneNode(false));
    if (node.hasChildNodes()) mounting.push({ nodes: node.childNodes, at: 0, into: copy });
  }
  return true;
}

/**
 * Resolves in a task just after the window's next frame: one piece goes in per frame, so that a
 * frame lays out no more than one piece (tasks in a row would each add one before it is drawn).
 */
const afterNextFrame = () => new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 0)));

export interface PiecesMount {
  desk: HTMLElement;
  /** Resolves once the whole document is mounted; rejects with an AbortError once aborted. */
  done: Promise<HTMLElement>;
}

/**
 * `mountShadowDocument` in pieces for a long document: the first piece (its first screen) at
 * once, each further one in a task of its own after a frame, so that the window draws and
 * answers between them and no piece's style and layout holds it longer than a frame. The document is shown in
 * flow, so each piece lays out only what it adds.
 */
export function mountShadowDocumentInPieces(host: HTMLElement, doc: SanitizedDocument, signal: AbortSignal, extraCss = ''): PiecesMount {
  const desk = emptyDesk(host, doc, extraCss);
  const mounting: Mounting = [{ nodes: doc.body.childNodes, at: 0, into: desk }];
  const done = (async () => {
    while (!mountPiece(mounting)) {
      await afterNextFrame();
      signal.throwIfAborted();
    }
    return desk;
  })();
  // Aborting is the caller's way out, not a failure to report.
  done.catch(() => undefined);
  return { desk, done };
}

/** The zoom that fits the sheet into a width: never above 1. */
export function fitZoom(width: number): number {
  return Math.min(1, width / FIT_WIDTH);
}
