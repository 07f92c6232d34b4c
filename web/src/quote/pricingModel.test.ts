import { describe, expect, test } from 'vitest';
import { IDENTITY_FIELDS, gradeKey, libraryRowKey } from './pricingModel';
import type { LibraryKind } from './libraryKinds';

describe('row identity', () => {
  test.each<[string, LibraryKind, Record<string, unknown>, Record<string, unknown>]>([
    ['cutting rows of one category with and without a trailing space', 'cutting', { category: '不锈钢 ', thickness_mm: 1.5 }, { category: '不锈钢', thickness_mm: 1.5 }],
    ['bends whose thickness differs past two decimals', 'bends', { category: 'spcc', thickness_mm: 1.001 }, { category: 'SPCC', thickness_mm: 1 }],
    ['materials SUS 304 and sus304', 'materials', { grade: 'SUS 304' }, { grade: 'sus304' }],
    ['parts whose name and spec differ in white space and case', 'parts', { name: 'PEM 螺母', spec: 'm4' }, { name: 'pem螺母', spec: 'M 4' }],
    ['holes of one kind, specs with an ideographic space', 'holes', { kind: 'tapped', spec: 'M\u30004' }, { kind: 'tapped', spec: 'm4' }],
    ['finishes in two cases', 'finishes', { name: 'Powder Coat' }, { name: 'powdercoat' }],
    ['materials with a next-line character inside', 'materials', { grade: 'SUS\u0085304' }, { grade: 'SUS304' }],
    ['cutting rows whose category ends in a next-line character', 'cutting', { category: '不锈钢\u0085', thickness_mm: 1.5 }, { category: '不锈钢', thickness_mm: 1.5 }],
  ])('%s share a key', (_name, library, a, b) => {
    expect(libraryRowKey(library, a)).toBe(libraryRowKey(library, b));
  });

  test.each<[string, LibraryKind, Record<string, unknown>, Record<string, unknown>]>([
    ['holes of different kinds', 'holes', { kind: 'tapped', spec: 'M4' }, { kind: 'pem_nut', spec: 'M4' }],
    ['sheets of different thickness', 'sheets', { category: 'A', thickness_mm: 1 }, { category: 'A', thickness_mm: 1.2 }],
    ['a part with and without a spec', 'parts', { name: 'Hinge', spec: 'H1' }, { name: 'Hinge' }],
    // A byte order mark is no white space: it is not taken out of a name.
    ['a process name with a byte order mark', 'processes', { name: '\uFEFF折弯' }, { name: '折弯' }],
  ])('%s differ', (_name, library, a, b) => {
    expect(libraryRowKey(library, a)).not.toBe(libraryRowKey(library, b));
  });

  test('the stored forms of keys', () => {
    expect(libraryRowKey('cutting', { category: ' ss ', thickness_mm: 1.5 })).toBe('SS|1.50');
    expect(libraryRowKey('bends', { category: 'ss', thickness_mm: 'thick' })).toBe('SS|');
    expect(libraryRowKey('parts', { name: 'Hinge' })).toBe('HINGE|');
    expect(libraryRowKey('settings', { name: 'vat_rate', value: 0.13 })).toBe('vat_rate');
    expect(gradeKey(' q 235 ')).toBe('Q235');
    expect(IDENTITY_FIELDS('holes')).toEqual(['kind', 'spec']);
  });
});
