// The rows a text file is shown in, found without decoding it: where each row starts in the
// bytes. A line is a row; a line longer than a piece is cut into rows of about a piece each, at
// a character's boundary, so that a file of one 20 MB line scrolls like any other.
import type { TextEncoding } from './textEncoding';

/** The longest row, in bytes: a few screens' width of text. */
export const PIECE_BYTES = 2048;

export interface TextIndex {
  encoding: TextEncoding;
  /** Where each row starts; a row ends where the next one starts, or at the end of the bytes. */
  starts: Uint32Array;
  /** 1 where a row goes on with the line of the row before it. */
  continued: Uint8Array;
}

class Rows {
  starts = new Uint32Array(1024);
  continued = new Uint8Array(1024);
  count = 0;

  add(start: number, continued: boolean): void {
    if (this.count === this.starts.length) {
      const starts = new Uint32Array(this.count * 2);
      starts.set(this.starts);
      this.starts = starts;
      const flags = new Uint8Array(this.count * 2);
      flags.set(this.continued);
      this.continued = flags;
    }
    this.starts[this.count] = start;
    this.continued[this.count++] = continued ? 1 : 0;
  }

  done(encoding: TextEncoding): TextIndex {
    return { encoding, starts: this.starts.slice(0, this.count), continued: this.continued.slice(0, this.count) };
  }
}

/** The boundary of a character at or before `at` (and after `from`) for the encoding. */
function cutBefore(bytes: Uint8Array, from: number, at: number, label: TextEncoding['label']): number {
  if (label === 'utf-8') {
    let cut = at;
    while (cut > from + 1 && cut > at - 4 && (bytes[cut]! & 0xc0) === 0x80) cut--;
    return cut;
  }
  if (label === 'gbk') {
    // A GBK byte tells nothing of its place in a pair: walk the piece from its start.
    let i = from;
    while (i < at) i += bytes[i]! > 0x80 && bytes[i]! < 0xff && i + 1 < bytes.length ? 2 : 1;
    return i > at ? i - 2 : i;
  }
  // UTF-16: even places, never between the halves of a surrogate pair.
  let cut = at - ((at - from) % 2);
  const high = label === 'utf-16le' ? bytes[cut - 1]! : bytes[cut - 2]!;
  if (cut - 2 > from && high >= 0xd8 && high <= 0xdb) cut -= 2;
  return cut;
}

/** The end of the line that starts at `from`: just past its line feed, or the end of the bytes. */
function lineEnd(bytes: Uint8Array, from: number, label: TextEncoding['label'], bom: number): number {
  if (label === 'utf-8' || label === 'gbk') {
    const at = bytes.indexOf(0x0a, from);
    return at < 0 ? bytes.length : at + 1;
  }
  // UTF-16: a line feed is the unit 0x000A at an even place past the mark.
  let at = bytes.indexOf(0x0a, from);
  while (at >= 0) {
    const even = (at - bom) % 2 === 0;
    if (label === 'utf-16le' && even && bytes[at + 1] === 0) return at + 2;
    if (label === 'utf-16be' && !even && bytes[at - 1] === 0) return at + 1;
    at = bytes.indexOf(0x0a, at + 1);
  }
  return bytes.length;
}

/**
 * Finds the rows of a file a part at a time, in file order, so that the first rows can be shown
 * while the rest are found and the work can stop between parts.
 */
export class TextIndexer {
  private readonly rows = new Rows();
  private start: number;

  constructor(
    private readonly bytes: Uint8Array,
    readonly encoding: TextEncoding,
  ) {
    this.start = encoding.bom;
  }

  /** Finds the rows of the next lines until at least `budget` more bytes are read; answers whether the file is done. */
  step(budget: number): boolean {
    const { bytes, rows } = this;
    const { label, bom } = this.encoding;
    const until = Math.min(bytes.length, this.start + budget);
    while (this.start < until) {
      const end = lineEnd(bytes, this.start, label, bom);
      let piece = this.start;
      while (end - piece > PIECE_BYTES) {
        rows.add(piece, piece !== this.start);
        piece = cutBefore(bytes, piece, piece + PIECE_BYTES, label);
      }
      rows.add(piece, piece !== this.start);
      this.start = end;
    }
    const done = this.start >= bytes.length;
    if (done && rows.count === 0) rows.add(bom, false);
    return done;
  }

  /** The rows found so far. */
  found(): TextIndex {
    return this.rows.done(this.encoding);
  }
}

export function indexText(bytes: Uint8Array, encoding: TextEncoding): TextIndex {
  const indexer = new TextIndexer(bytes, encoding);
  indexer.step(Infinity);
  return indexer.found();
}
