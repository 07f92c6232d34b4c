import { zlibSync } from 'fflate';
import { describe, expect, it } from 'vitest';
import { woffAsOpenType } from './woffFetch';

/** A WOFF holding one compressed table "test" of 64 bytes, and the OpenType font it wraps. */
function fontPair() {
  const table = Uint8Array.from({ length: 64 }, (_, i) => i % 4);
  const packed = zlibSync(table);
  const woff = new Uint8Array(64 + packed.length);
  const view = new DataView(woff.buffer);
  view.setUint32(0, 0x774f4646);
  view.setUint32(4, 0x4f54544f); // "OTTO"
  view.setUint16(12, 1);
  view.setUint32(44, 0x74657374);
  view.setUint32(48, 64);
  view.setUint32(52, packed.length);
  view.setUint32(56, table.length);
  woff.set(packed, 64);
  return { woff, table };
}

describe('woffAsOpenType', () => {
  const { woff, table } = fontPair();
  const answer = (status: number) => async () => new Response(woff.slice(), { status, headers: { 'Content-Type': 'font/woff' } });

  it.each(['/assets/noto-sans-latin-400-normal-Ab12.woff', 'http://127.0.0.1/a.woff?v=2'])('unwraps %s', async (address) => {
    const response = await woffAsOpenType(answer(200))(address);
    expect(response.headers.get('Content-Type')).toBe('font/otf');
    const font = new Uint8Array(await response.arrayBuffer());
    expect(new DataView(font.buffer).getUint32(0)).toBe(0x4f54544f);
    expect(font.subarray(28)).toEqual(table);
  });

  it.each([
    ['another address', '/assets/a.woff2', 200],
    ['a drawing', 'blob:http://127.0.0.1/1234', 200],
    ['a failed answer', '/assets/a.woff', 404],
  ])('passes %s unchanged', async (_, address, status) => {
    const response = await woffAsOpenType(answer(status))(new Request(new URL(address, 'http://127.0.0.1/')));
    expect(response.status).toBe(status);
    expect(response.headers.get('Content-Type')).toBe('font/woff');
  });
});
