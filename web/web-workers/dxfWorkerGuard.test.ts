// The drawing library's own load (fetch, parse, build the scene), run here without a worker, under
// the worker's guard: hostile drawings of a few lines end with the viewer's failure text at once,
// and a drawing that passes every check but still asks for too much stops at the budget.
import { DxfWorker } from 'dxf-viewer/src/DxfWorker.js';
import { beforeAll, describe, expect, it, vi } from 'vitest';
import { dxfText, type DxfPair } from '../tests/dxfWriter';
import { checkedDrawingFetch, guardDrawingLibrary } from './dxfWorkerGuard';

const BUDGET = 4 * 1024 * 1024;

/** The drawing's text loaded as the viewer's worker loads it; the scene's vertex bytes, or the failure's text. */
async function load(text: string): Promise<number | string> {
  const url = URL.createObjectURL(new Blob([text]));
  try {
    const { scene } = (await new DxfWorker(null).Load(url, null, { fileEncoding: 'utf-8' }, null)) as { scene: { vertices: ArrayBuffer } };
    return scene.vertices.byteLength;
  } catch (error) {
    return String(error);
  } finally {
    URL.revokeObjectURL(url);
  }
}

const lines = (...values: (string | number)[]) => values.join('\n') + '\n';
const entities = (...pairs: DxfPair[][]) => dxfText({ entities: pairs });

beforeAll(() => {
  // The library tells the console how many blocks it flattened; the outcome is what counts here.
  vi.spyOn(console, 'log').mockImplementation(() => undefined);
  // Node's fetch reads object addresses as the worker's does.
  globalThis.fetch = checkedDrawingFetch(globalThis.fetch.bind(globalThis));
  guardDrawingLibrary(BUDGET);
});

describe('the drawing worker guard', () => {
  it.each([
    // The 71 bytes that took the window's web process to 17.9 GB: an end angle of 1e308 degrees.
    ['an arc of 1e308 degrees', lines(0, 'SECTION', 2, 'ENTITIES', 0, 'ARC', 10, 0, 20, 0, 40, 1, 50, 0, 51, '1e308', 0, 'ENDSEC', 0, 'EOF'), /ARC holds .* as its endAngle/],
    ['an arc starting at -1e308 degrees', entities([[0, 'ARC'], [10, 0], [20, 0], [40, 1], [50, '-1e308'], [51, 90]]), /ARC holds .* as its startAngle/],
    ['an ellipse with an end parameter of 1e300', entities([[0, 'ELLIPSE'], [10, 0], [20, 0], [11, 10], [21, 0], [40, 0.5], [41, 0], [42, '1e300']]), /ELLIPSE holds 1e\+300 as its endAngle/],
    ['a polyline counting a billion vertices', entities([[0, 'LWPOLYLINE'], [90, 1e9], [10, 0], [20, 0], [10, 1], [20, 1]]), /LWPOLYLINE on line \d+ counts 1000000000 items/],
    ['a circle with an infinite radius', entities([[0, 'CIRCLE'], [10, 0], [20, 0], [40, '1e999']]), /CIRCLE holds Infinity as its radius/],
    ['a line ending beyond any extent', entities([[0, 'LINE'], [10, 0], [20, 0], [11, '1e30'], [21, 0]]), /LINE holds 1e\+30/],
    ['a base angle of 1e308', dxfText({ header: { ANGBASE: [50, '1e308'] }, entities: [[[0, 'CIRCLE'], [10, 0], [20, 0], [40, 1]]] }), /base angle/],
  ])('refuses %s', async (_, text, reason) => {
    const outcome = await load(text);
    expect(outcome).toMatch(/^The drawing could not be read: /);
    expect(outcome).toMatch(reason);
  });

  it('stops a drawing that multiplies itself past the budget', async () => {
    // Five levels of blocks, each inserting the one below ten times: 100,000 circles from 40 lines.
    const blocks: DxfPair[] = [[0, 'SECTION'], [2, 'BLOCKS'], [0, 'BLOCK'], [2, 'B0'], [70, 0], [10, 0], [20, 0], [0, 'CIRCLE'], [8, '0'], [10, 0], [20, 0], [40, 1], [0, 'ENDBLK']];
    for (let level = 1; level <= 5; level++) {
      blocks.push([0, 'BLOCK'], [2, `B${level}`], [70, 0], [10, 0], [20, 0]);
      for (let i = 0; i < 10; i++) blocks.push([0, 'INSERT'], [8, '0'], [2, `B${level - 1}`], [10, i * 3], [20, level * 3]);
      blocks.push([0, 'ENDBLK']);
    }
    blocks.push([0, 'ENDSEC']);
    const text = lines(...blocks.flat(), 0, 'SECTION', 2, 'ENTITIES', 0, 'INSERT', 8, '0', 2, 'B5', 10, 0, 20, 0, 0, 'ENDSEC', 0, 'EOF');
    expect(await load(text)).toBe('The drawing could not be read: drawing it takes more than 4 MiB.');
  });

  it.each([
    ['arcs, ellipses and polylines of real drawings', entities(
      [[0, 'ARC'], [10, 0], [20, 0], [40, 5], [50, -90], [51, 450]],
      [[0, 'ELLIPSE'], [10, 0], [20, 0], [11, 10], [21, 0], [40, 0.5], [41, 0], [42, 2 * Math.PI]],
      [[0, 'LWPOLYLINE'], [90, 3], [70, 1], [10, 0], [20, 0], [10, 100], [20, 0], [42, 1], [10, 100], [20, 50]],
    )],
    ['a drawing behind a byte-order mark, with empty layout extents in its objects', `\ufeff${entities([[0, 'LINE'], [10, 0], [20, 0], [11, 1], [21, 1]]).replace('0\nEOF\n', '')}0\nSECTION\n2\nOBJECTS\n0\nLAYOUT\n14\n1e20\n24\n1e20\n0\nENDSEC\n0\nEOF\n`],
  ])('draws %s', async (_, text) => {
    expect(await load(text)).toBeGreaterThan(0);
  });
});
