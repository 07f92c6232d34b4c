// How the bytes of a text file from outside become characters: the one reading the text, Markdown
// and HTML viewers share (on the page and in the text worker), decided once for the whole file.

/** A file's encoding and the length of the byte order mark it starts with. */
export interface TextEncoding {
  readonly label: 'utf-8' | 'utf-16le' | 'utf-16be' | 'gbk';
  readonly bom: number;
}

/**
 * The counts that tell UTF-8 from GBK: sequences of more than one byte that are valid in the
 * encoding, and bytes or sequences that are not. A sequence cut short by the end of the bytes is
 * neither (a file cut mid-character).
 */
interface Tally {
  good: number;
  bad: number;
}

/**
 * Walks the bytes from `from`, ASCII byte by byte; `sequence` reads the sequence that starts with
 * any other byte, counts it in the tally and answers how many bytes it took.
 */
function tally(bytes: Uint8Array, from: number, sequence: (bytes: Uint8Array, at: number, counts: Tally) => number): Tally {
  const counts = { good: 0, bad: 0 };
  let i = from;
  while (i < bytes.length) i += bytes[i]! < 0x80 ? 1 : sequence(bytes, i, counts);
  return counts;
}

function utf8Sequence(bytes: Uint8Array, i: number, counts: Tally): number {
  const b = bytes[i]!;
  // The length of the sequence and the range of its second byte (overlong forms, surrogates
  // and code points past U+10FFFF are not UTF-8).
  let length = 0;
  let low = 0x80;
  let high = 0xbf;
  if (b >= 0xc2 && b <= 0xdf) length = 2;
  else if (b >= 0xe0 && b <= 0xef) {
    length = 3;
    if (b === 0xe0) low = 0xa0;
    else if (b === 0xed) high = 0x9f;
  } else if (b >= 0xf0 && b <= 0xf4) {
    length = 4;
    if (b === 0xf0) low = 0x90;
    else if (b === 0xf4) high = 0x8f;
  }
  if (length === 0) {
    counts.bad++;
    return 1;
  }
  let n = 1;
  while (n < length && i + n < bytes.length) {
    const c = bytes[i + n]!;
    if (c < (n === 1 ? low : 0x80) || c > (n === 1 ? high : 0xbf)) break;
    n++;
  }
  if (n === length) counts.good++;
  else if (i + n < bytes.length) counts.bad++;
  return n;
}

function gbkSequence(bytes: Uint8Array, i: number, counts: Tally): number {
  const b = bytes[i]!;
  // 0x80 (the euro sign) stands alone; 0xFF is nothing.
  if (b === 0x80) return 1;
  if (b === 0xff) {
    counts.bad++;
    return 1;
  }
  if (i + 1 >= bytes.length) return 1;
  const c = bytes[i + 1]!;
  if ((c >= 0x40 && c <= 0x7e) || (c >= 0x80 && c <= 0xfe)) {
    counts.good++;
    return 2;
  }
  counts.bad++;
  return 1;
}

/**
 * A text with this share of bad sequences among good ones is still read as what it mostly is: a
 * few damaged bytes in a long UTF-8 text are damage, not another encoding. GBK's double bytes
 * form a valid UTF-8 pair now and then, but far less often than one in ten.
 */
const GOOD_PER_BAD = 10;

const mostly = ({ good, bad }: Tally) => bad * GOOD_PER_BAD <= good;

/**
 * The encoding a file is read in: UTF-16 by its byte order mark; UTF-8 when the bytes are UTF-8
 * (with or without a mark), or mostly so; GBK only where they are not and read as GBK; otherwise
 * UTF-8, its bad bytes shown as U+FFFD.
 */
export function textEncodingOf(bytes: Uint8Array): TextEncoding {
  if (bytes[0] === 0xff && bytes[1] === 0xfe) return { label: 'utf-16le', bom: 2 };
  if (bytes[0] === 0xfe && bytes[1] === 0xff) return { label: 'utf-16be', bom: 2 };
  const bom = bytes[0] === 0xef && bytes[1] === 0xbb && bytes[2] === 0xbf ? 3 : 0;
  const utf8 = tally(bytes, bom, utf8Sequence);
  if (bom || utf8.bad === 0 || mostly(utf8)) return { label: 'utf-8', bom };
  const gbk = tally(bytes, 0, gbkSequence);
  return gbk.good > 0 && mostly(gbk) ? { label: 'gbk', bom: 0 } : { label: 'utf-8', bom: 0 };
}

/** A decoder of the encoding that leaves the byte order mark to the caller. */
export function textDecoderOf(encoding: TextEncoding): TextDecoder {
  return new TextDecoder(encoding.label, { ignoreBOM: true });
}

/** A text file's characters, in the encoding `textEncodingOf` finds (never fails). */
export function decodeText(bytes: Uint8Array): string {
  const encoding = textEncodingOf(bytes);
  return textDecoderOf(encoding).decode(bytes.subarray(encoding.bom));
}
