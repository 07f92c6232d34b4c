import { describe, expect, test } from 'vitest';
import { parsePack, type PackDocument } from './packDocument';
import { packText, samplePack } from '../../tests/packFixture';

type Pack = ReturnType<typeof samplePack>;

function parseChanged(change: (pack: Pack) => void): PackDocument | null {
  const pack = samplePack();
  change(pack);
  return parsePack(packText(pack));
}

describe('parsePack refuses what it cannot read', () => {
  test.each<[string, (pack: Pack) => void]>([
    ['version written as a text', (p) => (p.version = '1')],
    ['version 2', (p) => (p.version = 2)],
    ['no version', (p) => delete p.version],
    ['no locale', (p) => delete p.locale],
    ['a locale that is no text', (p) => (p.locale = ['en'])],
    ['parts as an object', (p) => (p.parts = { 0: p.parts[0] })],
    ['no others', (p) => delete p.others],
    ['stock as null', (p) => (p.stock = null)],
    ['notes as a text', (p) => (p.notes = 'none')],
    ['no missing processes', (p) => delete p.missing_processes],
    ['totals as an array', (p) => (p.totals = [5, 8.47])],
    ['totals as null', (p) => (p.totals = null)],
    ['a part that is null', (p) => p.parts.push(null)],
    ['a part whose thickness is a text', (p) => (p.parts[1].thickness = '1.5')],
    ['a part whose quantity is missing', (p) => delete p.parts[0].quantity],
    ['a part whose name is null', (p) => (p.parts[0].name = null)],
    ['a part whose category is missing', (p) => delete p.parts[1].category],
    ['a part whose findings are an object', (p) => (p.parts[0].findings = {})],
    ['a part without flat', (p) => delete p.parts[0].flat],
    ['a flat whose size is an object', (p) => (p.parts[0].flat.size = { w: 1, h: 2 })],
    ['files without dxf', (p) => delete p.parts[0].files.dxf],
    ['files as an array', (p) => (p.parts[0].files = ['flats/P-1.dxf'])],
    ['an other without kind', (p) => delete p.others[0].kind],
    ['an other whose id is a number', (p) => (p.others[0].id = 7)],
    ['a note without level', (p) => delete p.notes[0].level],
    ['a note that is a text', (p) => p.notes.push('P-1: x')],
  ])('%s', (_, change) => {
    expect(parseChanged(change)).toBeNull();
  });

  test.each([
    ['a syntax error', '{"version": 1,'],
    ['an array', '[]'],
    ['null', 'null'],
    ['a number', '1'],
    ['an empty text', ''],
  ])('%s', (_, text) => {
    expect(parsePack(text)).toBeNull();
  });
});

describe('parsePack keeps what it does not test', () => {
  test('the document comes back as parsed, unknown fields and their order included', () => {
    const pack = parsePack(packText(samplePack()));
    expect(pack).toEqual(samplePack());
    expect(Object.keys(pack!.parts[0]!)).toEqual(Object.keys(samplePack().parts[0]));
  });

  test.each<[string, (pack: Pack) => void]>([
    ['a text in totals.mass_kg', (p) => (p.totals.mass_kg = 'heavy')],
    ['a flat size of one element', (p) => (p.parts[0].flat.size = [420])],
    ['stock rows of any shape', (p) => (p.stock = [null, 'x'])],
    ['findings and sources of any shape', (p) => Object.assign(p.parts[0], { findings: [null], sources: [7] })],
    [
      'an unknown status, kind and partial reason',
      (p) => {
        p.parts[0].status = 'later';
        p.others[0].kind = 'bought';
        p.partial = { reason: 'why' };
      },
    ],
    ['an empty flat pattern name', (p) => (p.parts[0].files.dxf = '')],
    ['no parts at all', (p) => (p.parts = [])],
  ])('%s', (_, change) => {
    expect(parseChanged(change)).not.toBeNull();
  });

  test('member names of the prototype stay plain data', () => {
    const text = packText(samplePack()).replace('"version":1', '"__proto__":{"polluted":true},"constructor":1,"version":1');
    const pack = parsePack(text);
    expect(pack).not.toBeNull();
    expect(({} as Record<string, unknown>).polluted).toBeUndefined();
    expect(Object.getPrototypeOf(pack)).toBe(Object.prototype);
    expect(Object.hasOwn(pack!, '__proto__')).toBe(true);
  });
});

const figure = (extra: Record<string, unknown> = {}) => ({ drawing: 1.2, model: 1.21, limit: 0.05, ok: true, ...extra });

function drawingCheckOf(check: unknown): unknown {
  const pack = parseChanged((p) => (p.parts[0].drawing_check = check));
  return pack?.parts[0]?.drawing_check;
}

describe('drawing checks are normalised', () => {
  test.each<[string, unknown, unknown]>([
    ['a mass without ok and no figures → no check', { mass: { drawing: 1, model: 1, limit: 0.1 }, size: [], flat: [] }, undefined],
    ['not an object → no check', [figure()], undefined],
    ['figures with a text, a missing limit or an overflowing number are dropped', { size: [figure({ model: '1.21' }), { drawing: 1, model: 1, ok: true }, figure({ drawing: 1e999 })] }, undefined],
    ['only what a figure needs is kept', { mass: figure({ note: 'x', decimals: 4 }) }, { mass: figure({ decimals: 4 }), size: [], flat: [] }],
    ['size and flat that are no arrays read as empty', { size: figure(), flat: 'none', mass: figure() }, { mass: figure(), size: [], flat: [] }],
    ['surviving figures keep their order', { size: [figure({ drawing: 1 }), null, figure({ drawing: 2 })] }, { size: [figure({ drawing: 1 }), figure({ drawing: 2 })], flat: [] }],
  ])('%s', (_, check, expected) => {
    expect(drawingCheckOf(check)).toEqual(expected);
  });

  test.each<[unknown, number | undefined]>([
    [0, 0],
    [4, 4],
    [10, 10],
    [2.5, undefined],
    [11, undefined],
    [-1, undefined],
    ['2', undefined],
  ])('decimals %j → %s', (decimals, kept) => {
    const check = drawingCheckOf({ flat: [figure({ decimals })] }) as { flat: { decimals?: number }[] };
    expect(check.flat[0]!.decimals).toBe(kept);
  });

  test.each([
    ['a failed mass check keeps a passing unit-density figure', false, true, true],
    ['a passing mass check drops it', true, true, false],
    ['a failing unit-density figure is dropped', false, false, false],
  ])('%s', (_, massOk, unitOk, kept) => {
    const check = drawingCheckOf({ mass: figure({ ok: massOk }), mass_unit_density: figure({ ok: unitOk }) }) as Record<string, unknown>;
    expect('mass_unit_density' in check).toBe(kept);
  });

  test('the check lists its figures in the record’s order', () => {
    const check = drawingCheckOf({ mass_unit_density: figure(), flat: [figure()], size: [], mass: figure({ ok: false }) }) as object;
    expect(Object.keys(check)).toEqual(['mass', 'size', 'flat', 'mass_unit_density']);
  });

  test('without a mass check the unit-density figure is dropped', () => {
    expect(drawingCheckOf({ size: [figure()], mass_unit_density: figure() })).toEqual({ size: [figure()], flat: [] });
  });
});

describe('construct lists are normalised', () => {
  test.each<[string, unknown, string[] | undefined]>([
    ['only empty and blank texts → removed', ['', '  '], undefined],
    ['rib and a single space → rib', ['rib', ' '], ['rib']],
    ['texts are kept as written', [' rib ', 'my_code'], [' rib ', 'my_code']],
    ['elements that are no texts are dropped', [1, null, 'louvre', ['rib']], ['louvre']],
    ['not an array → removed', 'rib', undefined],
    ['an empty list → removed', [], undefined],
  ])('%s', (_, constructs, expected) => {
    const pack = parseChanged((p) => {
      p.parts[0].constructs = constructs;
      p.others[0].constructs = constructs;
    });
    expect(pack!.parts[0]!.constructs).toEqual(expected);
    expect(pack!.others[0]!.constructs).toEqual(expected);
    expect('constructs' in pack!.parts[0]!).toBe(expected !== undefined);
  });
});
