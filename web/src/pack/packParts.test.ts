import { describe, expect, test } from 'vitest';
import { parsePack, type PackDocument, type PackOther, type PackPart } from './packDocument';
import { factSources, flatsFolder, packCounts, shownConstructs } from './packParts';
import { packText, samplePack } from '../../tests/packFixture';

const readPack = (change: (pack: ReturnType<typeof samplePack>) => void = () => {}): PackDocument => {
  const pack = samplePack();
  change(pack);
  return parsePack(packText(pack))!;
};

test('packCounts counts parts and others by kind', () => {
  const pack = readPack((p) => p.others.push({ id: 'X', kind: 'manual' }, { id: 'Y', kind: 'other' }, { id: 'Z', kind: 'bought' }));
  expect(packCounts(pack)).toEqual({ sheet: 2, manual: 2, other: 1, unfinished: 1 });
  expect(packCounts(readPack((p) => Object.assign(p, { parts: [], others: [] })))).toEqual({ sheet: 0, manual: 0, other: 0, unfinished: 0 });
});

describe('flatsFolder', () => {
  test.each([
    ['flats/P-1.dxf', 'flats'],
    ['out/flats/P-1.dxf', 'out'],
    ['P-1.dxf', null],
    ['/P-1.dxf', null],
    ['', null],
  ])('a first part whose dxf is %j → %j', (dxf, folder) => {
    expect(flatsFolder(readPack((p) => (p.parts[0].files.dxf = dxf)))).toBe(folder);
  });

  test('only the first part counts, and a pack without parts has none', () => {
    expect(flatsFolder(readPack((p) => (p.parts[0].files.dxf = '')))).toBeNull();
    expect(flatsFolder(readPack((p) => (p.parts = [])))).toBeNull();
  });
});

describe('factSources', () => {
  const partWith = (flags: string[], sources: [string, string][]) =>
    ({ ...samplePack().parts[0], flags, sources: sources.map(([field, source]) => ({ field, source, value: '' })) }) as PackPart;

  test('derived sources are named and the last source of a field wins', () => {
    const part = partWith([], [['material', 'assumed'], ['thickness', 'model'], ['quantity', 'list'], ['mass', 'mass'], ['material', 'drawing'], ['thickness', 'assumed']]);
    expect(Object.fromEntries(factSources(part))).toEqual({ material: 'assumed', thickness: 'assumed', mass: 'mass' });
  });

  test('a drawing source counts as a scan only on a scanned part', () => {
    expect([...factSources(partWith(['scan'], [['finish', 'drawing'], ['quantity', 'notes']]))]).toEqual([['finish', 'scan']]);
    expect(factSources(partWith([], [['finish', 'drawing']])).size).toBe(0);
  });

  test('field names are data, never object members', () => {
    expect([...factSources(partWith([], [['__proto__', 'model'], ['constructor', 'mass']]))]).toEqual([
      ['__proto__', 'model'],
      ['constructor', 'mass'],
    ]);
  });
});

test.each<[string, number | undefined]>([
  ['manual', 2],
  ['other', 2],
  ['unfinished', undefined],
])('shownConstructs of an other of kind %s', (kind, shown) => {
  const other = { id: 'W', kind, constructs: ['rib', 'x'] } as PackOther;
  expect(shownConstructs(other)?.length).toBe(shown);
  expect(shownConstructs({ id: 'W', kind } as PackOther)).toBeNull();
});
