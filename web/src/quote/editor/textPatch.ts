// What an edit changed in a mounted part of a document, found from the part's old and new texts
// without parsing either. An edit changes a few numbers and formulas of a document whose every
// element it sends anew: the texts are cut into child elements, the same child text is passed
// over at once, and a changed child is looked into again, down to the start tags and the runs
// of text that differ. Only those are then sanitised and patched in (patchDocument.ts), so an
// edit costs what it changed, not the elements around it. Where the texts and the mounted nodes
// do not line up child for child (an element the sanitiser dropped, a row added), the child is
// sent whole; where even that cannot be told, nothing is answered and the caller patches the
// part as before.
import { SLOT_CLASS } from './documentBlocks';

/** One change to make on screen: a node anew from its text, an element's attributes from its start tag, or a run of text. */
export type TextChange =
  | { kind: 'node'; node: Element; tag: string; text: string }
  | { kind: 'open'; node: Element; tag: string; text: string }
  | { kind: 'text'; node: Text; text: string };

/** A child in a text: a run of text (no tag) or one element, with its start tag and what is inside it (null for a void element). */
interface Piece {
  text: string;
  tag: string | null;
  open: string;
  inner: string | null;
}

const VOID = new Set(['area', 'base', 'br', 'col', 'embed', 'hr', 'img', 'input', 'link', 'meta', 'source', 'track', 'wbr']);
// Elements whose content is not read as tags; the engine writes none inside a body.
const RAW = new Set(['script', 'style', 'textarea', 'title', 'xmp', 'iframe', 'noembed', 'noframes', 'noscript', 'plaintext', 'template', 'svg', 'math']);
// The engine writes its tags in lower case and escapes every "<" and ">" of a text and of an
// attribute value, so a tag starts at a "<" and ends at the next ">".
const START_TAG = /<([a-z][a-z0-9]*)(?=[\s/>])[^>]*>/y;
const tagsOf = new Map<string, RegExp>();

/** The end of the element `tag` whose start tag ends at `from`, within `to`: where its end tag starts and ends; null when it is not closed there. */
function closeOf(html: string, tag: string, from: number, to: number): { inner: number; end: number } | null {
  let tags = tagsOf.get(tag);
  if (!tags) {
    tags = new RegExp(`<(/?)${tag}(?=[\\s/>])`, 'g');
    tagsOf.set(tag, tags);
  }
  tags.lastIndex = from;
  let depth = 1;
  for (let match = tags.exec(html); match && match.index < to; match = tags.exec(html)) {
    depth += match[1] ? -1 : 1;
    if (depth > 0) continue;
    const end = html.indexOf('>', match.index);
    return end < 0 || end >= to ? null : { inner: match.index, end: end + 1 };
  }
  return null;
}

/** A text cut into its children; null when it holds anything but runs of text and closed elements. */
function cut(html: string): Piece[] | null {
  const pieces: Piece[] = [];
  const to = html.length;
  let at = 0;
  while (at < to) {
    const lt = html.indexOf('<', at);
    const stop = lt < 0 ? to : lt;
    if (stop > at) pieces.push({ text: html.slice(at, stop), tag: null, open: '', inner: null });
    if (stop === to) break;
    START_TAG.lastIndex = lt;
    const start = START_TAG.exec(html);
    if (!start) return null;
    const tag = start[1]!;
    if (RAW.has(tag)) return null;
    const open = start[0];
    if (VOID.has(tag)) {
      pieces.push({ text: open, tag, open, inner: null });
      at = START_TAG.lastIndex;
      continue;
    }
    if (open.endsWith('/>')) return null;
    const close = closeOf(html, tag, START_TAG.lastIndex, to);
    if (!close) return null;
    pieces.push({ text: html.slice(lt, close.end), tag, open, inner: html.slice(lt + open.length, close.inner) });
    at = close.end;
  }
  return pieces;
}

/** A change that cannot be made child by child: the caller patches the whole part. */
class Tangled extends Error {}

/** Holds the block slots of a skeleton, which stand for elements that are not theirs to change. */
const holdsSlot = (text: string) => text.includes(SLOT_CLASS);

/** The nodes of `parent` the texts stand for: its children up to `kept`, less the editor's own. */
function shownNodes(parent: Node, kept: Node | null, own: (node: Node) => boolean): Node[] {
  const nodes: Node[] = [];
  for (let child = parent.firstChild; child && child !== kept; child = child.nextSibling) if (!own(child)) nodes.push(child);
  return nodes;
}

const standsFor = (piece: Piece, node: Node) =>
  piece.tag === null ? node.nodeType === Node.TEXT_NODE : node.nodeType === Node.ELEMENT_NODE && (node as Element).localName === piece.tag;

/**
 * The changes that bring the children of `parent` (up to `kept`) from the content `old` to
 * `next`, added to `out`; false, adding nothing, when the texts or the nodes do not line up.
 */
function contentChanges(parent: Node, kept: Node | null, old: string, next: string, own: (node: Node) => boolean, out: TextChange[]): boolean {
  const olds = cut(old);
  const news = olds && cut(next);
  if (!olds || !news || olds.length !== news.length) return false;
  const nodes = shownNodes(parent, kept, own);
  if (nodes.length !== olds.length) return false;
  for (let i = 0; i < olds.length; i += 1) if (olds[i]!.tag !== news[i]!.tag || !standsFor(olds[i]!, nodes[i]!)) return false;
  const found: TextChange[] = [];
  for (let i = 0; i < olds.length; i += 1) {
    const was = olds[i]!;
    const now = news[i]!;
    if (was.text === now.text) continue;
    const node = nodes[i]!;
    if (now.tag === null) found.push({ kind: 'text', node: node as Text, text: now.text });
    else if (!elementChanges(node as Element, was, now, own, found)) {
      if (holdsSlot(was.text) || holdsSlot(now.text)) throw new Tangled();
      found.push({ kind: 'node', node: node as Element, tag: now.tag, text: now.text });
    }
  }
  for (const change of found) out.push(change);
  return true;
}

/** The changes that bring `el`, shown from the piece `old`, to the piece `next` of the same tag; false when its content does not line up. */
function elementChanges(el: Element, old: Piece, next: Piece, own: (node: Node) => boolean, out: TextChange[]): boolean {
  // A slot stands for a block, which is patched on its own.
  if (old.open.includes(SLOT_CLASS) || next.open.includes(SLOT_CLASS)) throw new Tangled();
  const inner: TextChange[] = [];
  if (next.inner !== null && old.inner !== next.inner && !contentChanges(el, null, old.inner!, next.inner, own, inner)) return false;
  if (old.open !== next.open) out.push({ kind: 'open', node: el, tag: next.tag!, text: next.inner === null ? next.open : `${next.open}</${next.tag}>` });
  for (const change of inner) out.push(change);
  return true;
}

/**
 * The changes that bring a mounted element from its text `old` (one element) to `next`; null
 * when the texts are not one element each of the same tag, or do not line up with it at all.
 */
export function elementTextChanges(el: Element, old: string, next: string, own: (node: Node) => boolean): TextChange[] | null {
  const olds = cut(old);
  const news = olds && cut(next);
  if (olds?.length !== 1 || news?.length !== 1 || olds[0]!.tag === null || olds[0]!.tag !== news[0]!.tag || el.localName !== olds[0]!.tag) return null;
  const out: TextChange[] = [];
  try {
    if (elementChanges(el, olds[0]!, news[0]!, own, out)) return out;
  } catch (error) {
    if (!(error instanceof Tangled)) throw error;
    return null;
  }
  return [{ kind: 'node', node: el, tag: news[0]!.tag!, text: news[0]!.text }];
}

/** The text between a document's `<body>` start tag and its end tag, and what stands around it. */
function bodyOf(html: string): { head: string; body: string; tail: string } | null {
  const open = html.indexOf('<body');
  const start = open < 0 ? -1 : html.indexOf('>', open) + 1;
  const close = html.lastIndexOf('</body');
  if (start <= 0 || close < start) return null;
  return { head: html.slice(0, start), body: html.slice(start, close), tail: html.slice(close) };
}

/**
 * The changes that bring the body mounted in `into` (its children up to `kept`) from the
 * document text `old` to `next`, which keep their block slots where they were; null when the
 * documents differ outside their bodies (their styles), or their bodies do not line up with it.
 */
export function bodyTextChanges(into: Node, kept: Node | null, old: string, next: string, own: (node: Node) => boolean): TextChange[] | null {
  const was = bodyOf(old);
  const now = bodyOf(next);
  if (!was || !now || was.head !== now.head || was.tail !== now.tail) return null;
  const out: TextChange[] = [];
  try {
    return contentChanges(into, kept, was.body, now.body, own, out) ? out : null;
  } catch (error) {
    if (!(error instanceof Tangled)) throw error;
    return null;
  }
}
