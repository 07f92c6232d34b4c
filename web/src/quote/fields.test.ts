import { describe, expect, test } from 'vitest';
import { fixtureDoc, quoteEngine } from '../../tests/quoteEngine';
import { previewQuotation } from './engine';
import { fieldKind, fieldRole, normaliseFieldValue, parseNumber, rateAffects, storedFieldValue } from './fields';

describe('roles of fields, over a quotation the engine priced', () => {
  // Two items: four SUS304 parts (the second item's bracket given by weight), one SGCC part with
  // its own price and density; seven costed process lines, one of them on a library process
  // with its own rate; the second item's price set by hand.
  const quote = previewQuotation(quoteEngine, fixtureDoc('workbook.json'), 'QT-1', '2025-03-01', 'en', false).quote!;

  test.each([
    ['labor_rate', 6],
    ['labor_redundancy', 7],
    ['material_loss', 2],
    ['overhead_rate', 2],
    ['purchased_markup', 2],
    ['outsourced_markup', 1],
    ['gross_margin', 1],
    ['min_unit_price', 1],
    ['vat_rate', 2],
  ])('rateAffects(%s) is %i', (key, affects) => {
    expect(rateAffects(key, quote)).toBe(affects);
  });

  test.each([
    ['quote.valid_until', false, { role: 'system' }],
    ['draft.items.0.quantity', false, { role: 'input' }],
    ['line.0.price_excl_tax', false, { role: 'input' }],
    ['pricing.supplier.name', false, { role: 'supplier' }],
    ['pricing.labor_rate', false, { role: 'rate', of: 'lines', affects: 6 }],
    ['pricing.vat_rate', false, { role: 'rate', of: 'items', affects: 2 }],
    ['pricing.vat_rate', true, { role: 'input' }],
    ['pricing.validity_days', false, { role: 'input' }],
    ['pricing.materials.0.grade', false, { role: 'name', affects: 4 }],
    ['pricing.materials.0.aliases.0', false, { role: 'name', affects: 4 }],
    ['pricing.materials.0.price_per_kg', false, { role: 'library', affects: 4 }],
    ['pricing.materials.0.density', false, { role: 'library', affects: 3 }],
    ['pricing.materials.0.category', false, { role: 'input' }],
    ['pricing.materials.1.price_per_kg', false, { role: 'library', affects: 0 }],
    ['pricing.materials.1.name', false, { role: 'name', affects: 1 }],
    ['pricing.materials.9.grade', false, { role: 'name', affects: 0 }],
    ['pricing.processes.0.name', false, { role: 'name', affects: 2 }],
    ['pricing.processes.1.rate', false, { role: 'library', affects: 1 }],
    ['pricing.cutting.0.speed_m_min', false, { role: 'library', affects: 2 }],
    ['pricing.terms.payment', false, { role: 'input' }],
  ])('%s (parameters block: %s)', (path, inParameters, role) => {
    expect(fieldRole(path, quote, inParameters)).toEqual(role);
  });
});

test.each([
  ['pricing.vat_rate', true, 0.13, 'percent'],
  ['draft.items.0.risks.0.level', false, 'high', 'confidence'],
  ['draft.items.0.processes.0.level', false, 'complex', 'level'],
  ['draft.items.0.sheet_parts.0.bend_level', false, undefined, 'level'],
  ['draft.items.0.sheet_parts.0.material', false, 'SUS304', 'grade'],
  ['draft.items.0.material', false, 'SUS304', 'text'],
  ['draft.items.0.sheet_parts.0.assumed', false, true, 'toggle'],
  ['draft.items.0.confidence', false, 'high', 'confidence'],
  ['draft.items.0.quantity', false, '2', 'number'],
  ['pricing.processes.1.levels.complex', false, 3, 'number'],
  ['draft.summary', false, 'two\nlines', 'lines'],
  ['draft.summary', false, 'one line', 'text'],
])('fieldKind(%s, percent %s, %j) is %s', (path, percent, value, kind) => {
  expect(fieldKind(path, percent, value)).toBe(kind);
});

test.each([
  ['level', 'x.level', ' Complex ', 'complex'],
  ['level', 'x.level', 'hard', 'normal'],
  ['confidence', 'draft.items.0.confidence', ' LOW', 'low'],
  ['confidence', 'draft.items.0.confidence', '', 'high'],
  ['confidence', 'draft.items.0.risks.2.level', 'severe', undefined],
  ['toggle', 'x.assumed', 'true', false],
  ['toggle', 'x.assumed', true, true],
  ['text', 'draft.project', ' kept ', ' kept '],
] as const)('normaliseFieldValue(%s, %s, %j) is %j', (kind, path, value, expected) => {
  expect(normaliseFieldValue(kind, path, value)).toBe(expected);
});

test('a normal level is stored as absent, the engine\'s default', () => {
  expect(storedFieldValue('level', 'normal')).toBeUndefined();
  expect(storedFieldValue('level', 'simple')).toBe('simple');
  expect(storedFieldValue('text', 'normal')).toBe('normal');
});

describe('parseNumber', () => {
  test.each([
    ['１２．５', false, 12.5],
    ['12.5%', true, 12.5],
    ['１２％', true, 12],
    ['12.5%', false, null],
    ['1e3', false, 1000],
    ['-.5E-1', false, -0.05],
    [' + 1 234 ', false, 1234],
    ['1,234,567.25', false, 1234567.25],
    ['－１，０００', false, -1000],
    ['1,00', false, null],
    ['1234,567', false, null],
    ['abc', false, null],
    ['1e999', false, null],
    ['0x10', false, null],
    ['12.', false, null],
    ['Infinity', false, null],
    ['   ', false, undefined],
    ['%', true, undefined],
    ['', false, undefined],
  ])('%j (percent %s) reads %j', (text, percent, expected) => {
    expect(parseNumber(text, percent)).toBe(expected);
  });
});
