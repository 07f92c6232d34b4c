// The worker's guarded load (fetch, check, parse, build the scene), run here without a worker:
// hostile drawings of a few lines end with the refusal at once, drawings of the formats the
// library does not read are named for what they are, a drawing that passes every check but still
// asks for too much stops at the budget, and the shapes of real drawings that were once refused
// are drawn.
import { DxfWorker } from 'dxf-viewer/src/DxfWorker.js';
import { beforeAll, describe, expect, it, vi } from 'vitest';
import { dxfText, type DxfPair } from '../tests/dxfWriter';
import { refusalOf, type DrawingRefusal } from './drawingRefusal';
import { guardDrawingLibrary, loadCost } from './dxfWorkerGuard';

const MIB = 2 ** 20;
const BUDGETS = { loadBytes: 64 * MIB, sceneBytes: 4 * MIB, splinePoints: 50 };

/** The drawing's bytes loaded as the viewer's worker loads them; the scene's vertex bytes, or the refusal. */
async function load(bytes: string | Uint8Array, progress: ((phase: string, size: number) => void) | null = null): Promise<number | DrawingRefusal> {
  const url = URL.createObjectURL(new Blob([bytes as BlobPart]));
  try {
    const { scene } = (await new DxfWorker(null)._Load(url, null, {}, progress)) as { scene: { vertices: ArrayBuffer } };
    return scene.vertices.byteLength;
  } catch (error) {
    return refusalOf(error);
  } finally {
    URL.revokeObjectURL(url);
  }
}

const lines = (...values: (string | number)[]) => values.join('\n') + '\n';
const entities = (...pairs: DxfPair[][]) => dxfText({ entities: pairs });
const LINE: DxfPair[] = [[0, 'LINE'], [10, 0], [20, 0], [11, 1], [21, 1]];
const bytesOf = (...parts: (string | number[])[]) => new Uint8Array(parts.flatMap((part) => (typeof part === 'string' ? [...part].map((c) => c.charCodeAt(0)) : part)));
const utf16 = (text: string, bom: boolean) => new Uint8Array([...(bom ? [0xff, 0xfe] : []), ...[...text].flatMap((c) => [c.charCodeAt(0), 0])]);
/** A spline of degree 3 through `points` control points, with `knots` knots (points + 4 when sound). */
const spline = (points: number, knots = points + 4): DxfPair[] => [
  [0, 'SPLINE'], [70, 8], [71, 3], [72, knots], [73, points], [74, 0],
  ...Array.from({ length: knots }, (_, i): DxfPair => [40, Math.min(Math.max(i - 3, 0), points - 3)]),
  ...Array.from({ length: points }, (_, i): DxfPair[] => [[10, i], [20, i % 2], [30, 0]]).flat(),
];

beforeAll(() => {
  // The library tells the console how many blocks it flattened; the outcome is what counts here.
  vi.spyOn(console, 'log').mockImplementation(() => undefined);
  vi.spyOn(console, 'warn').mockImplementation(() => undefined);
  guardDrawingLibrary(BUDGETS);
});

describe('the drawing worker guard', () => {
  it.each<[string, string | Uint8Array, DrawingRefusal]>([
    // The 71 bytes that took the window's web process to 17.9 GB: an end angle of 1e308 degrees.
    ['an arc of 1e308 degrees', lines(0, 'SECTION', 2, 'ENTITIES', 0, 'ARC', 10, 0, 20, 0, 40, 1, 50, 0, 51, '1e308', 0, 'ENDSEC', 0, 'EOF'), { reason: 'valueBeyond', type: 'ARC', line: 16, group: 51, value: '1e308' }],
    ['an arc starting at -1e308 degrees', entities([[0, 'ARC'], [10, 0], [20, 0], [40, 1], [50, '-1e308'], [51, 90]]), expect.objectContaining({ reason: 'valueBeyond', type: 'ARC', group: 50, value: '-1e308' })],
    ['an ellipse with an end parameter of 1e300', entities([[0, 'ELLIPSE'], [10, 0], [20, 0], [11, 10], [21, 0], [40, 0.5], [41, 0], [42, '1e300']]), expect.objectContaining({ reason: 'valueBeyond', type: 'ELLIPSE', group: 42, value: '1e300' })],
    ['a polyline counting a billion vertices', entities([[0, 'LWPOLYLINE'], [90, 1e9], [10, 0], [20, 0], [10, 1], [20, 1]]), expect.objectContaining({ reason: 'countOver', type: 'LWPOLYLINE', count: 1e9 })],
    ['a circle with an infinite radius', entities([[0, 'CIRCLE'], [10, 0], [20, 0], [40, '1e999']]), expect.objectContaining({ reason: 'valueBeyond', type: 'CIRCLE', group: 40, value: '1e999' })],
    ['a line ending beyond any extent', entities([[0, 'LINE'], [10, 0], [20, 0], [11, '1e30'], [21, 0]]), expect.objectContaining({ reason: 'valueBeyond', group: 11, value: '1e30' })],
    ['a line ending eleven digits away, written out', entities([[0, 'LINE'], [10, 0], [20, 0], [11, ' 12345678901.5'], [21, 0]]), expect.objectContaining({ reason: 'valueBeyond', group: 11, value: '12345678901.5' })],
    ['a base angle of 1e308', dxfText({ header: { ANGBASE: [50, '1e308'] }, entities: [[[0, 'CIRCLE'], [10, 0], [20, 0], [40, 1]]] }), { reason: 'baseAngle', value: '1e308' }],
    ['a line that is no group code', lines(0, 'SECTION', 2, 'ENTITIES', 'LINE', 0, 'ENDSEC', 0, 'EOF'), { reason: 'noGroupCode', line: 5 }],
    ['a binary DXF', bytesOf('AutoCAD Binary DXF\r\n', [0x1a, 0, 0, 0, 0x53, 0x45]), { reason: 'binaryDxf' }],
    ['a DWG drawing', bytesOf('AC1027', [0, 0, 0, 0, 0, 0x0f, 1]), { reason: 'dwg', version: 'AC1027' }],
    ['a UTF-16 DXF with its byte-order mark', utf16(entities(LINE), true), { reason: 'utf16' }],
    ['a UTF-16 DXF without one', utf16(entities(LINE), false), { reason: 'utf16' }],
    ['a spline of more points than its drawing can take in seconds', entities(spline(BUDGETS.splinePoints + 1)), expect.objectContaining({ reason: 'splineTooLong', limit: BUDGETS.splinePoints })],
    ['a spline whose knots do not fit its points', entities(spline(10, 30)), { reason: 'badSpline' }],
    ['a drawing holding only an image', entities([[0, 'IMAGE'], [8, '0'], [10, 0], [20, 0], [11, 1], [21, 0], [12, 0], [22, 1], [13, 640], [23, 480]]), { reason: 'undrawn', types: ['IMAGE (1)'] }],
    // Named by kind, the most frequent first, in the drawing and its blocks alike.
    [
      'a drawing holding only leaders and solids',
      lines(0, 'SECTION', 2, 'BLOCKS', 0, 'BLOCK', 2, 'S', 10, 0, 20, 0, 0, '3DSOLID', 8, '0', 0, 'ENDBLK', 0, 'ENDSEC', 0, 'SECTION', 2, 'ENTITIES', 0, 'MULTILEADER', 8, '0', 0, '3DSOLID', 8, '0', 0, 'ENDSEC', 0, 'EOF'),
      { reason: 'undrawn', types: ['3DSOLID (2)', 'MULTILEADER (1)'] },
    ],
    ['a drawing holding no entities section', lines(0, 'SECTION', 2, 'HEADER', 9, '$ACADVER', 1, 'AC1015', 0, 'ENDSEC', 0, 'EOF'), { reason: 'empty' }],
  ])('refuses %s', async (_, bytes, refusal) => {
    expect(await load(bytes)).toEqual(refusal);
  });

  it('refuses by its size a drawing whose load would take more than the budget, before reading it, saying what it holds', async () => {
    // 20,000 characters of text to lay out (some 80 MB by the cost model), a character of
    // three bytes counted once, and a spline of 12 points and 16 knots.
    const text = entities([[0, 'MTEXT'], [10, 0], [20, 0], [40, 2.5], [71, 1], ...Array.from({ length: 80 }, (): DxfPair => [3, 'x'.repeat(250)]), [1, '零end']], spline(12), [[0, 'MULTILEADER']]);
    expect(await load(text)).toEqual({ reason: 'tooLarge', entities: 2, characters: 20_004, knots: 28, limit: 64 });
  });

  it('stops a drawing that multiplies itself past the scene budget', async () => {
    // Five levels of blocks, each inserting the one below ten times: 100,000 circles from 40 lines.
    const blocks: DxfPair[] = [[0, 'SECTION'], [2, 'BLOCKS'], [0, 'BLOCK'], [2, 'B0'], [70, 0], [10, 0], [20, 0], [0, 'CIRCLE'], [8, '0'], [10, 0], [20, 0], [40, 1], [0, 'ENDBLK']];
    for (let level = 1; level <= 5; level++) {
      blocks.push([0, 'BLOCK'], [2, `B${level}`], [70, 0], [10, 0], [20, 0]);
      for (let i = 0; i < 10; i++) blocks.push([0, 'INSERT'], [8, '0'], [2, `B${level - 1}`], [10, i * 3], [20, level * 3]);
      blocks.push([0, 'ENDBLK']);
    }
    blocks.push([0, 'ENDSEC']);
    const text = lines(...blocks.flat(), 0, 'SECTION', 2, 'ENTITIES', 0, 'INSERT', 8, '0', 2, 'B5', 10, 0, 20, 0, 0, 'ENDSEC', 0, 'EOF');
    expect(await load(text)).toEqual({ reason: 'overBudget', mib: 4 });
  });

  const sound = entities(LINE);
  it.each([
    ['arcs, ellipses, polylines and splines of real drawings', entities(
      [[0, 'ARC'], [10, 0], [20, 0], [40, 5], [50, -90], [51, 450]],
      [[0, 'ELLIPSE'], [10, 0], [20, 0], [11, 10], [21, 0], [40, 0.5], [41, 0], [42, 2 * Math.PI]],
      [[0, 'LWPOLYLINE'], [90, 3], [70, 1], [10, 0], [20, 0], [10, 100], [20, 0], [42, 1], [10, 100], [20, 50]],
      spline(12),
    )],
    ['a drawing behind a byte-order mark, with empty layout extents in its objects', `\ufeff${sound.replace('0\nEOF\n', '')}0\nSECTION\n2\nOBJECTS\n0\nLAYOUT\n14\n1e20\n24\n1e20\n0\nENDSEC\n0\nEOF\n`],
    ['a drawing ending in blank lines', `${sound}\n\n`],
    ['a drawing with trash beyond its end', `${sound}trash\r\nbeyond the end 1e308\n\u0000\u0001`],
    ['a drawing reaching ten digits out, with group codes written with spaces and signs', lines(0, 'SECTION', 2, 'ENTITIES', '  0', 'LINE', '+10', '-9999999999.5', ' 20 ', '.5', 11, '1.', 21, '-0', 0, 'ENDSEC', 0, 'EOF')],
    ['a drawing whose viewport, which the library does not read, holds 1e20 for a value not set', entities(LINE, [[0, 'VIEWPORT'], [10, 0], [20, 0], [40, '1e+20']])],
    ['a drawing with CR LF line ends and empty extents in its header', dxfText({ header: { EXTMIN: [10, '1e+20'], EXTMAX: [10, '-1e+20'] }, entities: [LINE] }, '\r\n')],
  ])('draws %s', async (_, text) => {
    expect(await load(text)).toBeGreaterThan(0);
  });

  it('names the time limit the drawing earns by its size before it reads it', async () => {
    const limits: number[] = [];
    const many = entities(...Array.from({ length: 2_000 }, (_, i): DxfPair[] => [[0, 'LINE'], [10, i], [20, 0], [11, i], [21, 1]]));
    await load(many, (phase, size) => phase === 'limit' && limits.push(size));
    await load(sound, (phase, size) => phase === 'limit' && limits.push(size));
    expect(limits).toHaveLength(2);
    expect(limits[0]).toBeGreaterThan(limits[1]!);
    expect(limits[1]).toBeGreaterThanOrEqual(30_000);
  });
});

describe('the load cost', () => {
  it('grows with the file, its texts and the square of its splines', () => {
    const base = { bytes: 1_000, pairs: 100, textBytes: 0, splineWork: 0 };
    const cost = loadCost(base);
    expect(loadCost({ ...base, bytes: 2_000 }).bytes).toBeGreaterThan(cost.bytes);
    expect(loadCost({ ...base, textBytes: 1_000 }).bytes).toBeGreaterThan(loadCost({ ...base, bytes: 2_000 }).bytes);
    expect(loadCost({ ...base, pairs: 10_000_000 }).limitMs).toBeGreaterThan(cost.limitMs);
    expect(loadCost({ ...base, splineWork: 3_000 ** 2 }).limitMs).toBeGreaterThan(cost.limitMs);
  });
});
