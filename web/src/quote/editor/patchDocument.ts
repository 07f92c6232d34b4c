// Brings a mounted document to a new one by changing only what differs. The editor's documents
// are mounted block by block (documentBlocks.ts): after an edit only the blocks whose text
// changed are sanitised and patched in, the rest of the document (totals, parameters, the
// purchasing list) is patched node by node, and an unchanged item's elements are left alone, so
// the browser lays out again only what changed.
import { sanitizeBlocks, sanitizeEach, sanitizeSkeleton, SLOT_CLASS, type Block, type SplitDocument } from './documentBlocks';
import { bodyTextChanges, elementTextChanges, type TextChange } from './textPatch';

/** The editor's own elements inside a document (the "+" buttons under lists): never part of the engine's text. */
const OWN_CLASS = 'rk-qe-adds';

const isOwn = (node: Node) => node.nodeType === Node.ELEMENT_NODE && (node as Element).classList.contains(OWN_CLASS);

/** What is mounted of a document cut into blocks: its skeleton's text and each block, in order, with the element showing it. */
export interface MountedBlocks {
  skeleton: string;
  blocks: { key: string; text: string; el: Element }[];
}

/**
 * What a patch put on screen anew: the subtrees it inserted whole, the elements whose attributes
 * it changed, the item blocks it shows in new elements and those it patched into the element on
 * screen.
 */
export interface Touched {
  inserted: Node[];
  changed: Element[];
  blocks: Element[];
  repatched: Element[];
}

export const noneTouched = (): Touched => ({ inserted: [], changed: [], blocks: [], repatched: [] });

/** While a skeleton is patched: the block a new node's slot stands for, and the node that then shows it. */
interface Slots {
  blockOf(next: Node): Block | undefined;
  /** With `old`, shows the block in its place and answers nothing; without, answers the element to insert. */
  show(block: Block, old: Node | null): Node;
}

/**
 * A new node as it goes on screen: the block it stands for, or the node itself with the blocks
 * of every slot inside it shown (a new table holds the rows of its items).
 */
function placed(next: Node, slots: Slots | undefined): Node {
  if (!slots) return next;
  const block = slots.blockOf(next);
  if (block) return slots.show(block, null);
  if (next instanceof Element) {
    for (const slot of Array.from(next.querySelectorAll(`.${SLOT_CLASS}`))) {
      const inner = slots.blockOf(slot);
      if (inner) slot.replaceWith(slots.show(inner, null));
    }
  }
  return next;
}

/**
 * Makes the children of `into` equal to those of `from`, which gives up the nodes it hands over.
 * A child given as `kept` (and whatever follows it) stays as it is, after the patched ones; the
 * editor's own elements among the old children are removed first.
 */
export function patchChildren(into: Node, from: Node, kept: Node | null = null, slots?: Slots, touched: Touched = noneTouched()): void {
  // The editor's own last child (the "+" buttons under a list) stays where it is, after the patched ones.
  if (kept === null && into.lastChild && isOwn(into.lastChild)) kept = into.lastChild;
  const olds: Node[] = [];
  for (let child = into.firstChild; child && child !== kept; ) {
    const next = child.nextSibling;
    if (isOwn(child)) into.removeChild(child);
    else olds.push(child);
    child = next;
  }
  const news = Array.from(from.childNodes);
  const shared = Math.min(olds.length, news.length);
  for (let i = 0; i < shared; i += 1) patchNode(olds[i]!, news[i]!, slots, touched);
  for (let i = shared; i < olds.length; i += 1) into.removeChild(olds[i]!);
  for (let i = shared; i < news.length; i += 1) {
    const node = placed(news[i]!, slots);
    into.insertBefore(node, kept);
    touched.inserted.push(node);
  }
}

function patchNode(old: Node, next: Node, slots: Slots | undefined, touched: Touched): void {
  const block = slots?.blockOf(next);
  if (block) {
    slots!.show(block, old);
    return;
  }
  if (old.nodeType !== next.nodeType || (old.nodeType === Node.ELEMENT_NODE && (old as Element).localName !== (next as Element).localName)) {
    const node = placed(next, slots);
    old.parentNode!.replaceChild(node, old);
    touched.inserted.push(node);
    return;
  }
  if (old.nodeType !== Node.ELEMENT_NODE) {
    if (old.nodeValue !== next.nodeValue) old.nodeValue = next.nodeValue;
    return;
  }
  if (patchAttributes(old as HTMLElement, next as HTMLElement)) touched.changed.push(old as Element);
  patchChildren(old, next, null, slots, touched);
}

/** Whether any attribute changed. */
function patchAttributes(old: HTMLElement, next: HTMLElement): boolean {
  let changed = false;
  for (const name of old.getAttributeNames()) {
    if (next.hasAttribute(name)) continue;
    old.removeAttribute(name);
    changed = true;
  }
  for (const name of next.getAttributeNames()) {
    const value = next.getAttribute(name)!;
    if (old.getAttribute(name) === value) continue;
    changed = true;
    // Styles go through the style object, as the sanitiser sets them: the page's policy refuses
    // style attributes.
    if (name === 'style') old.style.cssText = next.style.cssText;
    else old.setAttribute(name, value);
  }
  return changed;
}

/**
 * The blocks of a mount not made yet, from `next` on: each stands as its empty slot, shown with no
 * text (which no block has), so that a patch makes it from its own.
 */
export interface Unmade {
  blocks: readonly Block[];
  next: number;
}

/**
 * The body to mount a document with for the first time, its first `first` blocks (all without)
 * in their places, the others left to makeBlocks, and what it holds. Null when the document does
 * not come apart into its blocks.
 */
export function blockBody(
  split: SplitDocument,
  page: Document = document,
  first = split.blocks.length,
): { css: string; body: DocumentFragment; mounted: MountedBlocks; unmade: Unmade | null } | null {
  const skeleton = sanitizeSkeleton(split, page);
  const made = skeleton && sanitizeBlocks(split.blocks.slice(0, first), page);
  if (!skeleton || !made) return null;
  const blocks: MountedBlocks['blocks'] = [];
  for (const [slot, block] of skeleton.slots) {
    const el = made.get(block.key);
    if (el) slot.replaceWith(el);
    blocks.push(el ? { key: block.key, text: block.text, el } : { key: block.key, text: '', el: slot });
  }
  const unmade = first < split.blocks.length ? { blocks: split.blocks, next: first } : null;
  return { css: skeleton.doc.css, body: skeleton.doc.body, mounted: { skeleton: split.skeleton, blocks }, unmade };
}

/**
 * Makes the next `count` of a mount's unmade blocks in place of their slots: the elements made,
 * or null when one does not come out as its one element (the document is then mounted whole).
 */
export function makeBlocks(mounted: MountedBlocks, unmade: Unmade, count: number, page: Document = document): Element[] | null {
  const from = unmade.next;
  const group = unmade.blocks.slice(from, from + count);
  const made = sanitizeBlocks(group, page);
  if (!made) return null;
  const els = group.map((block, k) => {
    const el = made.get(block.key)!;
    mounted.blocks[from + k]!.el.replaceWith(el);
    mounted.blocks[from + k] = { key: block.key, text: block.text, el };
    return el;
  });
  unmade.next = from + group.length;
  return els;
}

class Unsplittable extends Error {}

/**
 * Brings the children of `into` (up to `kept`), mounted as `mounted`, to a new document with the
 * style text `css`; answers what is mounted then. A block whose text is on screen under its key
 * is neither sanitised again nor touched. Null when the new document does not come apart into
 * its blocks or brings other styles: the caller mounts it whole.
 */
export function patchBlocks(
  into: Node,
  kept: Node | null,
  mounted: MountedBlocks,
  split: SplitDocument,
  css: string,
  page: Document = document,
  touched: Touched = noneTouched(),
): MountedBlocks | null {
  const inPlace = patchInPlace(into, kept, mounted, split, page, touched);
  if (inPlace) return inPlace;
  const shownByKey = new Map(mounted.blocks.map((shown) => [shown.key, shown]));
  const made = sanitizeBlocks(split.blocks.filter((block) => shownByKey.get(block.key)?.text !== block.text), page);
  if (!made) return null;
  const blocks: MountedBlocks['blocks'] = [];
  const show = (block: Block, old: Node | null): Node => {
    const shown = shownByKey.get(block.key);
    if (old && shown && shown.el === old && shown.text === block.text) {
      blocks.push(shown);
      return old;
    }
    // A block that moved into another's place is made from its text here.
    const el = made.get(block.key) ?? sanitizeBlocks([block], page)?.get(block.key);
    if (!el) throw new Unsplittable();
    if (old) patchNode(old, el, undefined, touched);
    // Patched into the old element of the same tag, or in its place.
    const now = old && !el.parentNode ? (old as Element) : el;
    blocks.push({ key: block.key, text: block.text, el: now });
    (now === el ? touched.blocks : touched.repatched).push(now);
    return now;
  };
  // The slots a new skeleton brought: none may be left on screen.
  let slots: Iterable<Element> = [];
  try {
    if (split.skeleton === mounted.skeleton) {
      if (mounted.blocks.length !== split.blocks.length) return null;
      split.blocks.forEach((block, k) => show(block, mounted.blocks[k]!.el));
    } else {
      const skeleton = sanitizeSkeleton(split, page);
      if (!skeleton || skeleton.doc.css !== css) return null;
      slots = skeleton.slots.keys();
      const blockOf = (node: Node) => (node instanceof Element && node.classList.contains(SLOT_CLASS) ? skeleton.slots.get(node) : undefined);
      patchChildren(into, skeleton.doc.body, kept, { blockOf, show }, touched);
    }
  } catch (error) {
    if (error instanceof Unsplittable) return null;
    throw error;
  }
  return shownInOrder(into, split, blocks, slots) ? { skeleton: split.skeleton, blocks } : null;
}

/** Above this many changed blocks, sanitising them together beats looking into each one. */
const FEW_BLOCKS = 16;

/**
 * The road of an edit that left every item in its place, the usual one: the changes found from
 * the old and new texts of the skeleton and of each changed block (textPatch.ts), sanitised and
 * made on the nodes on screen. Null when the items moved, many blocks changed, or the texts do
 * not line up with what is mounted: the caller then patches as before.
 */
function patchInPlace(into: Node, kept: Node | null, mounted: MountedBlocks, split: SplitDocument, page: Document, touched: Touched): MountedBlocks | null {
  if (mounted.blocks.length !== split.blocks.length || split.blocks.some((block, k) => block.key !== mounted.blocks[k]!.key)) return null;
  const changes: TextChange[] = [];
  if (split.skeleton !== mounted.skeleton) {
    const found = bodyTextChanges(into, kept, mounted.skeleton, split.skeleton, isOwn);
    if (!found) return null;
    changes.push(...found);
  }
  const blocks: MountedBlocks['blocks'] = [];
  const repatched: Element[] = [];
  for (let k = 0; k < split.blocks.length; k += 1) {
    const shown = mounted.blocks[k]!;
    const block = split.blocks[k]!;
    if (shown.text === block.text) {
      blocks.push(shown);
      continue;
    }
    const found = repatched.length < FEW_BLOCKS ? elementTextChanges(shown.el, shown.text, block.text, isOwn) : null;
    if (!found) return null;
    for (const change of found) changes.push(change);
    blocks.push({ key: block.key, text: block.text, el: shown.el });
    repatched.push(shown.el);
  }
  if (!makeChanges(changes, page, touched)) return null;
  touched.repatched.push(...repatched);
  return { skeleton: split.skeleton, blocks };
}

/** Text that the parser reads as it stands: no character reference, and no line end it would change. */
const PLAIN_TEXT = /^[^&\r\0]*$/;

/**
 * Sanitises what the changes bring, those of one tag together (as sanitizeBlocks does), and
 * makes them; false, having changed nothing, when one does not come out as the one element it
 * went in as.
 */
function makeChanges(changes: readonly TextChange[], page: Document, touched: Touched): boolean {
  const plain: { node: Text; text: string }[] = [];
  const parsed: TextChange[] = [];
  for (const change of changes) {
    if (change.kind === 'text' && PLAIN_TEXT.test(change.text)) plain.push(change);
    else parsed.push(change);
  }
  // A run of text is read inside an element of its own, which stands in no table.
  const made = sanitizeEach(
    parsed,
    (change) => (change.kind === 'text' ? 'span' : change.tag),
    (change) => (change.kind === 'text' ? `<span>${change.text}</span>` : change.text),
    page,
  );
  if (!made) return false;
  for (const { node, text } of plain) if (node.nodeValue !== text) node.nodeValue = text;
  for (const { piece: change, el } of made) {
    if (change.kind === 'text') change.node.nodeValue = el.textContent;
    else if (change.kind === 'open') {
      if (patchAttributes(change.node as HTMLElement, el as HTMLElement)) touched.changed.push(change.node);
    } else patchNode(change.node, el, undefined, touched);
  }
  return true;
}

/**
 * Whether a patch put every block of the document on screen, in order, and left none of the
 * skeleton's `slots`: a patch that did not is not trusted, and the document is mounted whole
 * instead. The slots are looked up where they are, not searched for: a search would walk every
 * item's elements.
 */
function shownInOrder(into: Node, split: SplitDocument, blocks: MountedBlocks['blocks'], slots: Iterable<Element>): boolean {
  if (blocks.length !== split.blocks.length) return false;
  if (!(into instanceof Element || into instanceof DocumentFragment)) return false;
  for (const slot of slots) if (into.contains(slot)) return false;
  // Blocks are shown in the order the patch walks the document, which is the order on screen.
  return blocks.every(({ key, el }, k) => key === split.blocks[k]!.key && into.contains(el));
}
