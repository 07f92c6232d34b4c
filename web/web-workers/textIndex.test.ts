import { describe, expect, test } from 'vitest';
import { decodeText, textDecoderOf, textEncodingOf } from './textEncoding';
import { indexText, PIECE_BYTES, TextIndexer } from './textIndex';

const utf8 = (text: string) => new TextEncoder().encode(text);
const utf16 = (text: string, little: boolean) => {
  const bytes = new Uint8Array(2 + text.length * 2);
  const view = new DataView(bytes.buffer);
  view.setUint16(0, 0xfeff, little);
  for (let i = 0; i < text.length; i++) view.setUint16(2 + i * 2, text.charCodeAt(i), little);
  return bytes;
};
// "零件" in GBK, after one ASCII byte so that the pairs sit at odd places
const gbkLine = Uint8Array.from([0x78, ...Array.from({ length: 1500 }, () => [0xc1, 0xe3, 0xbc, 0xfe]).flat()]);

describe('indexText', () => {
  test.each<[string, Uint8Array, number[], number[]]>([
    ['lines, with CR LF', utf8('a\nb\r\nc'), [0, 2, 5], [0, 0, 0]],
    ['a last line feed ends the last row', utf8('a\nb\n'), [0, 2], [0, 0]],
    ['nothing is one empty row', new Uint8Array(0), [0], [0]],
    ['a long line in pieces', utf8('x'.repeat(5000)), [0, PIECE_BYTES, 2 * PIECE_BYTES], [0, 1, 1]],
    ['UTF-16LE, after its mark', utf16('a\nb', true), [2, 6], [0, 0]],
    ['UTF-16BE, after its mark', utf16('a\nb', false), [2, 6], [0, 0]],
  ])('%s', (_, bytes, starts, continued) => {
    const index = indexText(bytes, textEncodingOf(bytes));
    expect([...index.starts]).toEqual(starts);
    expect([...index.continued]).toEqual(continued);
  });

  // A cut through a character would show two replacement characters where it stood.
  test.each<[string, Uint8Array]>([
    ['UTF-8 of three-byte characters', utf8('零'.repeat(3000))],
    ['GBK pairs', gbkLine],
    ['UTF-16 surrogate pairs', utf16(`a${'𝄞'.repeat(2000)}`, true)],
  ])('a long line of %s is cut between characters', (_, bytes) => {
    const encoding = textEncodingOf(bytes);
    const index = indexText(bytes, encoding);
    expect(index.starts.length).toBeGreaterThan(2);
    const decoder = textDecoderOf(encoding);
    const rows = [...index.starts].map((start, row) => decoder.decode(bytes.subarray(start, index.starts[row + 1] ?? bytes.length)));
    expect(rows.every((text) => !text.includes('\uFFFD'))).toBe(true);
    expect(rows.join('')).toBe(decodeText(bytes));
    expect([...index.starts].every((start, row) => (index.starts[row + 1] ?? bytes.length) - start <= PIECE_BYTES)).toBe(true);
  });
});

describe('TextIndexer', () => {
  // Parts that end mid-line, on a line's end, inside a long line cut in pieces, and past the end.
  test.each<[string, Uint8Array, number]>([
    ['lines, parts ending mid-line', utf8(Array.from({ length: 300 }, (_, n) => `line ${n}\r\n`).join('')), 7],
    ['a long line among short ones', utf8(`a\n${'零'.repeat(3000)}\nb\nc`), 100],
    ['UTF-16LE lines', utf16(Array.from({ length: 50 }, (_, n) => `row ${n}\n`).join(''), true), 33],
    ['one part for all', utf8('a\nb\nc'), 1000],
    ['nothing', new Uint8Array(0), 5],
  ])('%s: a part at a time finds the rows found in one go, in order', (_, bytes, budget) => {
    const encoding = textEncodingOf(bytes);
    const indexer = new TextIndexer(bytes, encoding);
    const seen: number[] = [];
    while (!indexer.step(budget)) {
      const { starts } = indexer.found();
      // What was found so far starts the whole index.
      expect(starts.length).toBeGreaterThanOrEqual(seen.at(-1) ?? 0);
      seen.push(starts.length);
    }
    const whole = indexText(bytes, encoding);
    expect(indexer.found()).toEqual(whole);
    expect(new Set(seen).size).toBe(seen.length);
  });
});
