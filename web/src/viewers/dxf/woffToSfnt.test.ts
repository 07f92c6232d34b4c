import { zlibSync } from 'fflate';
import { describe, expect, it } from 'vitest';
import { woffToSfnt } from './woffToSfnt';

const tag = (name: string) => [...name].reduce((n, c) => (n << 8) | c.charCodeAt(0), 0) >>> 0;

/** A made-up OpenType font: header, table records, then each table on a 4-byte boundary. */
function sfnt(tables: readonly { name: string; data: Uint8Array }[]): Uint8Array {
  const count = tables.length;
  let size = 12 + count * 16;
  const offsets = tables.map((t) => {
    size = (size + 3) & ~3;
    const at = size;
    size += t.data.length;
    return at;
  });
  const out = new Uint8Array(size);
  const view = new DataView(out.buffer);
  const log2 = Math.floor(Math.log2(count));
  view.setUint32(0, 0x00010000);
  view.setUint16(4, count);
  view.setUint16(6, 2 ** log2 * 16);
  view.setUint16(8, log2);
  view.setUint16(10, count * 16 - 2 ** log2 * 16);
  tables.forEach((t, i) => {
    view.setUint32(12 + i * 16, tag(t.name));
    view.setUint32(16 + i * 16, 0x1234_0000 + i);
    view.setUint32(20 + i * 16, offsets[i]);
    view.setUint32(24 + i * 16, t.data.length);
    out.set(t.data, offsets[i]);
  });
  return out;
}

/** Wraps the font as WOFF 1.0, each table compressed when `compress` says so. */
function woff(font: Uint8Array, compress: (name: string) => boolean): Uint8Array {
  const view = new DataView(font.buffer);
  const count = view.getUint16(4);
  const entries = Array.from({ length: count }, (_, i) => {
    const name = String.fromCharCode(...font.subarray(12 + i * 16, 16 + i * 16));
    const offset = view.getUint32(20 + i * 16);
    const data = font.subarray(offset, offset + view.getUint32(24 + i * 16));
    // As WOFF requires, a table is stored compressed only where that makes it smaller.
    const packed = compress(name) ? zlibSync(data) : data;
    const stored = packed.length < data.length ? packed : data;
    return { tagValue: view.getUint32(12 + i * 16), checksum: view.getUint32(16 + i * 16), data, stored };
  });
  let size = 44 + count * 20;
  const offsets = entries.map((e) => {
    size = (size + 3) & ~3;
    const at = size;
    size += e.stored.length;
    return at;
  });
  const out = new Uint8Array(size);
  const head = new DataView(out.buffer);
  head.setUint32(0, 0x774f4646);
  head.setUint32(4, view.getUint32(0));
  head.setUint32(8, size);
  head.setUint16(12, count);
  entries.forEach((e, i) => {
    const at = 44 + i * 20;
    head.setUint32(at, e.tagValue);
    head.setUint32(at + 4, offsets[i]);
    head.setUint32(at + 8, e.stored.length);
    head.setUint32(at + 12, e.data.length);
    head.setUint32(at + 16, e.checksum);
    out.set(e.stored, offsets[i]);
  });
  return out;
}

const repeated = (length: number, seed: number) => Uint8Array.from({ length }, (_, i) => (i % 7) * seed);
const font = sfnt([
  { name: 'OS/2', data: repeated(96, 3) },
  { name: 'cmap', data: repeated(301, 5) },
  { name: 'glyf', data: repeated(1_000, 11) },
  { name: 'head', data: repeated(54, 13) },
  { name: 'name', data: repeated(7, 17) },
]);

describe('woffToSfnt', () => {
  it.each([
    ['every table compressed', () => true],
    ['no table compressed', () => false],
    ['some tables compressed', (name: string) => name === 'glyf' || name === 'OS/2'],
  ])('gives back the font byte for byte with %s', (_, compress) => {
    expect(woffToSfnt(woff(font, compress))).toEqual(font);
  });

  it.each([
    ['an OpenType font', font],
    ['a short file', new Uint8Array([0x77, 0x4f, 0x46, 0x46, 0, 1, 0, 0])],
    ['an empty file', new Uint8Array()],
  ])('returns %s unchanged', (_, input) => {
    expect(woffToSfnt(input)).toBe(input);
  });
});
