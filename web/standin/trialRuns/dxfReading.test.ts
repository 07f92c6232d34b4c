// The trial's DXF reading: what a drawing holds, read from its own text, and nothing it does not.
import { describe, expect, it } from 'vitest';
import { arc, circle, dxfText, line, type DxfPair } from '../../tests/dxfWriter';
import { partOutline, readDxf } from './dxfReading';

const polyline = (layer: string, points: readonly (readonly [number, number, number?])[], closed: boolean): DxfPair[] => [
  [0, 'LWPOLYLINE'], [8, layer], [90, points.length], [70, closed ? 1 : 0],
  ...points.flatMap(([x, y, bulge]): DxfPair[] => [[10, x], [20, y], ...(bulge ? [[42, bulge] as DxfPair] : [])]),
];
const plate = [line('CUT', [0, 0], [100, 0]), line('CUT', [100, 0], [100, 50]), line('CUT', [0, 50], [100, 50]), line('CUT', [0, 0], [0, 50])];

describe('reading a DXF drawing', () => {
  it.each<[string, string, { entities: Record<string, number>; layers: string[]; extents: number[] | null; loops: number; holes: number; area: number | null; open: number }]>([
    // The lines are not in order and one is drawn backwards: they still close.
    ['a plate of four lines with a hole', dxfText({ layers: [{ name: 'CUT' }], entities: [...plate, circle('HOLES', [40, 25], 10)] }), { entities: { LINE: 4, CIRCLE: 1 }, layers: ['CUT', 'HOLES'], extents: [0, 0, 100, 50], loops: 2, holes: 1, area: 5000, open: 0 }],
    ['a closed polyline with a round end', dxfText({ entities: [polyline('0', [[0, 0], [80, 0, 1], [80, 40], [0, 40]], true)] }), { entities: { LWPOLYLINE: 1 }, layers: ['0'], extents: [0, 0, 100, 40], loops: 1, holes: 0, area: 80 * 40 + (Math.PI * 20 * 20) / 2, open: 0 }],
    ['lines and an arc that close', dxfText({ entities: [line('0', [0, 0], [60, 0]), arc('0', [60, 20], 20, 270, 90), line('0', [60, 40], [0, 40]), line('0', [0, 40], [0, 0])] }), { entities: { LINE: 3, ARC: 1 }, layers: ['0'], extents: [0, 0, 80, 40], loops: 1, holes: 0, area: 60 * 40 + (Math.PI * 20 * 20) / 2, open: 0 }],
    ['an outline left open', dxfText({ entities: [line('0', [0, 0], [100, 0]), line('0', [100, 0], [100, 50])] }), { entities: { LINE: 2 }, layers: ['0'], extents: [0, 0, 100, 50], loops: 0, holes: 0, area: null, open: 1 }],
    ['a drawing with texts only', dxfText({ entities: [[[0, 'TEXT'], [8, 'NOTES'], [10, 0], [20, 0], [40, 5], [1, 'Q235']]] }), { entities: { TEXT: 1 }, layers: ['NOTES'], extents: null, loops: 0, holes: 0, area: null, open: 0 }],
  ])('%s', (_name, text, expected) => {
    const reading = readDxf(text)!;
    expect(Object.fromEntries(reading.entities)).toEqual(expected.entities);
    expect(reading.layers).toEqual(expected.layers);
    if (expected.extents === null) expect(reading.extents).toBeNull();
    else reading.extents!.forEach((value, i) => expect(value).toBeCloseTo(expected.extents![i]!, 6));
    expect(reading.loops).toHaveLength(expected.loops);
    expect(reading.openChains).toBe(expected.open);
    const part = partOutline(reading);
    expect(part?.holes.length ?? 0).toBe(expected.holes);
    // Arcs are cut into 32 pieces a turn: the area is within a percent.
    if (expected.area === null) expect(part).toBeNull();
    else expect(Math.abs(part!.outline.area - expected.area) / expected.area).toBeLessThan(0.01);
  });

  it.each([
    ['a PNG', '\x89PNG\r\n\x1a\n'],
    ['a DXF with no entities section', '0\nSECTION\n2\nHEADER\n0\nENDSEC\n0\nEOF\n'],
    ['empty text', ''],
  ])('reads nothing from %s', (_name, text) => {
    expect(readDxf(text)).toBeNull();
  });

  it('reads the header units and an old-style polyline with its vertices', () => {
    const old: DxfPair[] = [[0, 'POLYLINE'], [8, 'OUT'], [66, 1], [70, 1], ...[[0, 0], [30, 0], [30, 30], [0, 30]].flatMap(([x, y]): DxfPair[] => [[0, 'VERTEX'], [8, 'OUT'], [10, x!], [20, y!]]), [0, 'SEQEND']];
    const reading = readDxf(dxfText({ header: { INSUNITS: [70, 4] }, entities: [old] }))!;
    expect(reading.units).toBe(4);
    expect(Object.fromEntries(reading.entities)).toEqual({ POLYLINE: 1 });
    expect(reading.loops.map((loop) => loop.area)).toEqual([900]);
  });
});
