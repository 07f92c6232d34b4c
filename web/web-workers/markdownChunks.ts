// A long Markdown text cut into pieces that read alone as they read in the whole: reading takes
// time that grows faster than the text, and the first piece can be shown while the rest is read.

/** The first piece is small, so that the report's beginning shows at once; the rest are larger. */
export const FIRST_PIECE_CHARS = 8_192;
export const PIECE_CHARS = 16_384;
/** Link definitions up to this size are added to every piece, so references across pieces resolve. */
const MAX_DEFINITION_CHARS = 16_384;

const FENCE = /^ {0,3}(`{3,}|~{3,})/;
const HEADING = /^#{1,6}(?:[ \t]|$)/;
// A line that may go on with the block before a blank line: indented, a list item or a quote.
const MAY_CONTINUE = /^(?:[ \t]|[-+*](?:[ \t]|$)|\d{1,9}[.)](?:[ \t]|$)|>)/;
const DEFINITION = /^ {0,3}\[(?!\^)[^\]\n]+\]:[ \t]*\S/;

/**
 * The text in pieces, cut only before a line that starts a new top-level block whatever came
 * before it: a heading, or after a blank line a line at the margin that no list, quote or
 * indented code goes on with, and never inside a fenced code block. The text's link definitions
 * are added to each piece when there are few enough of them.
 */
export function markdownPieces(text: string): string[] {
  if (text.length <= FIRST_PIECE_CHARS) return [text];
  const pieces: string[] = [];
  const definitions: string[] = [];
  let fence: string | null = null;
  let start = 0;
  let lineStart = 0;
  let blankBefore = false;
  while (lineStart < text.length) {
    const feed = text.indexOf('\n', lineStart);
    const lineEnd = feed < 0 ? text.length : feed + 1;
    const line = text.slice(lineStart, feed < 0 ? text.length : feed);
    const fenceMark = FENCE.exec(line)?.[1];
    if (fence === null) {
      const wanted = pieces.length === 0 ? FIRST_PIECE_CHARS : PIECE_CHARS;
      const startsBlock = HEADING.test(line) || (blankBefore && line.length > 0 && !MAY_CONTINUE.test(line));
      if (lineStart - start >= wanted && startsBlock) {
        pieces.push(text.slice(start, lineStart));
        start = lineStart;
      }
      if (fenceMark) fence = fenceMark;
      else if (DEFINITION.test(line)) definitions.push(line);
    } else if (fenceMark && fenceMark[0] === fence[0] && fenceMark.length >= fence.length && line.trim() === fenceMark) {
      fence = null;
    }
    blankBefore = line.trim() === '';
    lineStart = lineEnd;
  }
  pieces.push(text.slice(start));
  const shared = definitions.join('\n');
  if (pieces.length === 1 || !shared || shared.length > MAX_DEFINITION_CHARS) return pieces;
  return pieces.map((piece) => `${piece}\n\n${shared}\n`);
}
