// The engine writes its documents item by item: the client sheet's row of an item, and on the
// cost sheet its risk row, its summary row and its card. Each is an element marked as the item's
// row (`data-row="draft.items.<i>"`). An edit of one item changes only its own blocks and the
// few figures around them (totals, the purchasing list), so the editor cuts the document's text
// at those blocks and sanitises and patches only the blocks whose text changed. The engine hands
// its interactive documents over cut at those blocks already, a block the edit left alone being
// the same string as before: cut from those pieces, an edit costs what it changed, and the
// document's text is never read through (at 1,000 lines 17 million units, which the first scan
// of it would copy into one).
import { sanitizeFragment, sanitizeHtml, type SanitizedDocument } from '../../viewers/sanitizeHtml';
import type { DocumentPieces } from '../engine';

/** One item block: its text, the tag of its element, and a key that stays with the item. */
export interface Block {
  /** The tag, the item's row path and which of that item's blocks of the tag it is: "tr draft.items.3 1". */
  key: string;
  tag: string;
  text: string;
}

/** A document cut at its item blocks: the rest of it, with an empty slot element where each block stood. */
export interface SplitDocument {
  skeleton: string;
  blocks: Block[];
}

/** The class of a block's slot in the skeleton; the engine's own classes all begin with "pq". */
export const SLOT_CLASS = 'rk-qe-slot';

// The engine escapes every "<" and ">" of a text and of an attribute value, so a tag can be
// found by its "<" and ends at the next ">".
const BLOCK_START = /<(tr|section)\s[^>]*?\bdata-row="(draft\.items\.(?:0|[1-9]\d*))"[^>]*>/g;
const TAG_OF: Record<string, RegExp> = { tr: /<(\/?)tr[\s>]/g, section: /<(\/?)section[\s>]/g };

/** The index just past the end tag that closes the element whose start tag ends at `from`; -1 when none does. */
function elementEnd(html: string, tag: string, from: number): number {
  const tags = TAG_OF[tag]!;
  tags.lastIndex = from;
  let depth = 1;
  for (let match = tags.exec(html); match; match = tags.exec(html)) {
    depth += match[1] ? -1 : 1;
    if (depth === 0) return match.index + tag.length + 3;
  }
  return -1;
}

/** Cuts texts at their item blocks, one after another, as parts of one document. */
class Cutter {
  private readonly pieces: string[] = [];
  readonly blocks: Block[] = [];
  private readonly seen = new Map<string, number>();

  /** Cuts the item blocks out of `html`; false when one is not closed within it. */
  cut(html: string): boolean {
    let at = 0;
    BLOCK_START.lastIndex = 0;
    for (let match = BLOCK_START.exec(html); match; match = BLOCK_START.exec(html)) {
      const [start, tag, row] = match as unknown as [string, string, string];
      const end = elementEnd(html, tag, match.index + start.length);
      if (end < 0) return false;
      this.pieces.push(html.slice(at, match.index));
      this.block(tag, row, html.slice(match.index, end));
      at = end;
      BLOCK_START.lastIndex = end;
    }
    this.pieces.push(html.slice(at));
    return true;
  }

  /** Takes `text` as one block of the element `tag` of item row `row`. */
  block(tag: string, row: string, text: string): void {
    const name = `${tag} ${row}`;
    const n = this.seen.get(name) ?? 0;
    this.seen.set(name, n + 1);
    this.pieces.push(`<${tag} class="${SLOT_CLASS}"></${tag}>`);
    this.blocks.push({ key: `${name} ${n}`, tag, text });
  }

  done(): SplitDocument | null {
    return this.blocks.length === 0 ? null : { skeleton: this.pieces.join(''), blocks: this.blocks };
  }
}

/** The document cut at its item blocks; null when it has none or a block is not closed. */
export function splitBlocks(html: string): SplitDocument | null {
  const cutter = new Cutter();
  return cutter.cut(html) ? cutter.done() : null;
}

// An item block's start tag at the start of a text, read no further than the tag.
const BLOCK_AT_START = new RegExp(BLOCK_START.source, 'y');

/**
 * A document the engine handed over in pieces (the text between its item blocks at the even
 * places, the blocks at the odd ones) cut as splitBlocks cuts its text, without reading the
 * blocks through: a block piece that starts as an item block and ends with its tag is taken as
 * that one element, as the engine writes it (sanitizeBlocks refuses one that is not); the text
 * between is cut as a text of its own. Null as splitBlocks answers null, or when an element of
 * the text between blocks is not closed within it.
 */
export function splitPieces(pieces: readonly string[]): SplitDocument | null {
  const cutter = new Cutter();
  for (let k = 0; k < pieces.length; k += 1) {
    const piece = pieces[k]!;
    BLOCK_AT_START.lastIndex = 0;
    const start = k % 2 === 1 ? BLOCK_AT_START.exec(piece) : null;
    if (start && piece.endsWith(`</${start[1]}>`)) cutter.block(start[1]!, start[2]!, piece);
    else if (!cutter.cut(piece)) return null;
  }
  return cutter.done();
}

/**
 * A document cut at its item blocks: from the engine's pieces when it comes with them, else (or
 * when its pieces do not come apart on their own) from its text.
 */
export function splitDocument(source: string | DocumentPieces): SplitDocument | null {
  if (typeof source === 'string') return splitBlocks(source);
  return splitPieces(source.pieces) ?? splitBlocks(source.text);
}

/**
 * Pieces of HTML, each written as one element, sanitised with one parse for all those of a tag
 * and paired with the element each came out as (in no parent); null when one does not come out
 * as the one element of its tag it went in as.
 */
export function sanitizeEach<T>(pieces: readonly T[], tagOf: (piece: T) => string, htmlOf: (piece: T) => string, page: Document = document): { piece: T; el: Element }[] | null {
  const byTag = new Map<string, T[]>();
  for (const piece of pieces) {
    const group = byTag.get(tagOf(piece));
    if (group) group.push(piece);
    else byTag.set(tagOf(piece), [piece]);
  }
  const out: { piece: T; el: Element }[] = [];
  for (const [tag, group] of byTag) {
    const body = sanitizeFragment(group.map(htmlOf).join(''), page);
    const made = Array.from(body.childNodes);
    if (made.length !== group.length) return null;
    for (let k = 0; k < group.length; k += 1) {
      const el = made[k]!;
      if (!(el instanceof Element) || el.localName !== tag) return null;
      out.push({ piece: group[k]!, el });
    }
    body.replaceChildren();
  }
  return out;
}

/** The blocks sanitised, each one element (in no parent), by key; null when one does not come out as the element it went in as. */
export function sanitizeBlocks(blocks: readonly Block[], page: Document = document): Map<string, Element> | null {
  const made = sanitizeEach(blocks, (block) => block.tag, (block) => block.text, page);
  return made && new Map(made.map(({ piece, el }) => [piece.key, el]));
}

/** The skeleton sanitised, with each block's slot element, in the order of the blocks; null when a slot went missing. */
export function sanitizeSkeleton(split: SplitDocument, page: Document = document): { doc: SanitizedDocument; slots: Map<Element, Block> } | null {
  const doc = sanitizeHtml(split.skeleton, page);
  const found = doc.body.querySelectorAll(`.${SLOT_CLASS}`);
  if (found.length !== split.blocks.length) return null;
  const slots = new Map<Element, Block>();
  found.forEach((slot, k) => slots.set(slot, split.blocks[k]!));
  return { doc, slots };
}
