import { describe, expect, test } from 'vitest';
import { fixtureDoc, quoteEngine } from '../../../tests/quoteEngine';
import { effectivePricing } from '../engine';
import type { FieldKind } from '../fields';
import type { Doc } from '../records';
import {
  addRowsOf,
  fieldValue,
  gradeOptions,
  insertKind,
  isUnchanged,
  labelPath,
  newRow,
  popoverKind,
  readCommit,
  rowToolsOffer,
  type PopoverKind,
  type Sheet,
} from './editorModel';
import { readTyped, seedText, textBox } from './inlineText';
import { placeBeside } from './layer';
import type { EditTarget } from './targets';
import type { FieldRole } from '../fields';

describe('reading a commit', () => {
  const number = (paths: string[], incl = false) => ({ kind: 'number' as FieldKind, paths, incl });

  test.each([
    ['an emptied quantity', number(['draft.items.0.quantity']), undefined, { ok: false, refusal: 'required' }],
    ['an emptied part price (the library applies)', number(['draft.items.0.sheet_parts.1.price_per_kg']), undefined, { ok: true, value: undefined, nearest: null }],
    ['an emptied library price', number(['pricing.materials.0.price_per_kg']), undefined, { ok: false, refusal: 'required' }],
    ['an emptied hand price', number(['draft.items.0.price_excl_tax']), undefined, { ok: true, value: undefined, nearest: null }],
    ['a fractional validity', number(['pricing.validity_days']), 7.5, { ok: false, refusal: 'wholeNumber' }],
    ['a negative validity', number(['pricing.validity_days']), -1, { ok: false, refusal: 'wholeNumber' }],
    ['a whole validity', number(['pricing.validity_days']), 7, { ok: true, value: 7, nearest: null }],
    ['a negative hand price', number(['draft.items.0.price_excl_tax']), -2, { ok: false, refusal: 'negative' }],
    ['negative hand hours', number(['draft.items.0.processes.1.hand_hours']), -0.5, { ok: false, refusal: 'negative' }],
    ['a negative quantity (the engine tells)', number(['draft.items.0.quantity']), -1, { ok: true, value: -1, nearest: null }],
    ['a blank grade', { kind: 'grade' as FieldKind, paths: ['draft.items.0.sheet_parts.0.material'], incl: false }, '  ', { ok: false, refusal: 'required' }],
    ['a normal level, stored as absent', { kind: 'level' as FieldKind, paths: ['draft.items.0.processes.0.level'], incl: false }, 'normal', { ok: true, value: undefined, nearest: null }],
    ['1,130 including 13 % VAT', number(['draft.items.0.price_excl_tax'], true), 1130, { ok: true, value: 1000, nearest: null }],
    ['1.00 including 13 % VAT, which no cent reaches', number(['draft.items.0.price_excl_tax'], true), 1, { ok: true, value: 0.88, nearest: 0.99 }],
  ])('%s', (_name, edit, typed, expected) => {
    expect(readCommit(edit, typed, 0.13)).toEqual(expected);
  });

  test.each([[-1], [Number.NaN], ['0.13'], [undefined]])('a VAT rate of %j cannot convert an inclusive price', (rate) => {
    expect(readCommit(number(['draft.items.0.price_excl_tax'], true), 113, rate)).toEqual({ ok: false, refusal: 'noVat' });
  });

  test('an edit is unchanged when the seed is typed again or every path holds the value', () => {
    const doc = fixtureDoc('cabinet.json');
    expect(isUnchanged(doc, ['draft.items.0.quantity'], 2, 2, 2)).toBe(true);
    expect(isUnchanged(doc, ['draft.project', 'draft.summary'], 'x', 'y', '控制柜外壳')).toBe(false);
    expect(isUnchanged(doc, ['draft.project'], 'x', 'y', '控制柜外壳')).toBe(true);
    expect(isUnchanged(doc, ['draft.items.0.remarks'], undefined, undefined, undefined)).toBe(true);
  });
});

describe('what a click opens', () => {
  const target = (marks: Partial<EditTarget>): EditTarget => ({
    el: null as unknown as Element,
    f: null, d: null, set: null, formula: null, computed: null,
    incl: false, hand: false, pct: false, params: false, ignored: false, row: null, inputs: null,
    ...marks,
  });
  const input: FieldRole = { role: 'input' };
  const rate: FieldRole = { role: 'rate', of: 'items', affects: 2 };

  test.each<[string, Partial<EditTarget>, Sheet, FieldRole, PopoverKind | null]>([
    ['a figure the engine fixes', { d: 'quote.number' }, 'internal', { role: 'system' }, 'system'],
    ['the supplier', { f: ['pricing.supplier.name'] }, 'client', { role: 'supplier' }, 'supplier'],
    ['a library name', { f: ['pricing.materials.0.grade'] }, 'internal', { role: 'name', affects: 3 }, 'name'],
    ['a client figure that also carries an input', { d: 'line.1.price_excl_tax', f: ['draft.items.1.price_excl_tax'], hand: true }, 'client', input, 'locked'],
    ['a hand price on the cost sheet', { d: 'line.1.price_excl_tax', f: ['draft.items.1.price_excl_tax'], hand: true }, 'internal', input, 'hand'],
    ['a rate outside the parameters', { f: ['pricing.vat_rate'] }, 'client', rate, 'library'],
    ['a derived figure with a formula', { d: 'line.0.material_cost', formula: 'x = 1' }, 'internal', input, 'derived'],
    ['a derived figure that can be set', { d: 'line.0.price_excl_tax', set: 'draft.items.0.price_excl_tax' }, 'internal', input, 'derived'],
    ['a figure without formula', { d: 'line.0.risk' }, 'internal', input, null],
    ['a plain input', { f: ['draft.items.0.name'] }, 'client', input, null],
  ])('%s', (_name, marks, sheet, role, kind) => {
    expect(popoverKind(target(marks), sheet, role)).toBe(kind);
  });
});

describe('rows', () => {
  test.each([
    ['draft.items', ['item']],
    ['draft.items.3.sheet_parts', ['blank', 'weighed']],
    ['draft.items.0.confirm', ['text']],
    ['draft.terms.notes', ['text']],
    ['pricing.materials', []],
    ['draft.items.x.processes', []],
  ])('the list %s takes %j', (list, kinds) => {
    expect(addRowsOf(list).map((row) => row.kind)).toEqual(kinds);
  });

  test.each([
    [['draft.items.0'], 'client', 2, { insert: true, remove: true }],
    [['draft.items.0'], 'client', 1, { insert: true, remove: false }],
    [['draft.items.0', 'draft.items.1'], 'internal', 2, { insert: true, remove: false }],
    [['draft.items.0.confirm.0'], 'client', 1, { insert: false, remove: true }],
    [['draft.items.0.confirm.0'], 'internal', 1, { insert: true, remove: true }],
    [['pricing.terms.notes.1'], 'client', 1, { insert: true, remove: true }],
    [['draft.items.0.sheet_parts.1', 'pricing.materials.0'], 'internal', 1, null],
  ] as const)('row tools for %j on the %s sheet with %i items', (rows, sheet, items, offer) => {
    expect(rowToolsOffer(rows, sheet, items)).toEqual(offer);
  });

  const texts = {
    newItem: 'New item', defaultUnit: 'pc', addedSource: 'Added by hand', newPart: 'New part', newWeighed: 'New weighed',
    newProcess: 'New process', newPurchased: 'New purchased', newOutsourced: 'New outsourced',
  };

  test('a new sheet part takes the material and thickness of the item, a custom grade with its figures', () => {
    const doc = fixtureDoc('cabinet.json');
    const effective = effectivePricing(quoteEngine, doc.pricing);
    const custom = new Map([['304', { price_per_kg: 21, density: 7.9 }]]);
    const item = doc.draft.items![0]!;
    expect(newRow('blank', item, effective, custom, texts)).toEqual({
      name: 'New part', material: '304', thickness_mm: 1.5, length_mm: 0, width_mm: 0, qty: 1, price_per_kg: 21, density: 7.9,
    });
    // No part has a weight: the weighed part takes the item's first part.
    expect(newRow('weighed', item, effective, new Map(), texts)).toEqual({
      name: 'New weighed', material: '304', thickness_mm: 0, length_mm: 0, width_mm: 0, weight_kg: 0, qty: 1,
    });
    // An item without parts takes the pricing's first grade and 1.5 mm.
    expect(newRow('blank', { name: 'x' }, effective, new Map(), texts)).toMatchObject({ material: effective.materials![0]!.grade, thickness_mm: 1.5 });
    expect(newRow('item', undefined, effective, new Map(), texts)).toEqual({
      name: 'New item', quantity: 1, unit: 'pc', sources: ['Added by hand'], sheet_parts: [], processes: [], purchased: [], outsourced: [],
    });
  });

  test.each([
    ['draft.items.0.sheet_parts', { weight_kg: 2 }, 'weighed'],
    ['draft.items.0.sheet_parts', { weight_kg: null }, 'blank'],
    ['draft.items.0.risks', { note: '' }, 'risk'],
    ['draft.questions', 'q', 'text'],
  ])('a row inserted below a row of %s (%j) is a %s row', (list, row, kind) => {
    expect(insertKind(list, row)).toBe(kind);
  });

  test.each([
    ['draft.items.2', 'item', 'draft.items.2.name'],
    ['draft.items.0.processes.4', 'line', 'draft.items.0.processes.4.process'],
    ['draft.items.0.risks.1', 'risk', 'draft.items.0.risks.1.note'],
    ['draft.client_notes.3', 'text', 'draft.client_notes.3'],
  ] as const)('a new row %s (%s) opens on %s', (row, kind, path) => {
    expect(labelPath(row, kind)).toBe(path);
  });
});

describe('the value an editor starts from', () => {
  const doc: Doc = { draft: { terms: { lead_time: '' } }, pricing: {} };
  const effective = { ...effectivePricing(quoteEngine, {}), terms: { lead_time: '30 天', notes: ['n'] } };

  test('an empty term shows the organisation’s; an absent pricing value the effective one', () => {
    expect(fieldValue(doc, 'draft.terms.lead_time', effective)).toBe('30 天');
    expect(fieldValue(doc, 'draft.terms.notes', effective)).toBeUndefined();
    expect(fieldValue(doc, 'pricing.vat_rate', effective)).toBe(effective.vat_rate);
    expect(fieldValue(doc, 'draft.project', effective)).toBeUndefined();
  });

  test('grade options: the library, then custom grades, a present unknown grade first', () => {
    const pricing = { materials: [{ grade: 'SUS304', density: 7.93, price_per_kg: 17 }, { grade: 'SGCC', density: 7.85, price_per_kg: 6 }] };
    expect(gradeOptions(pricing, new Map([['镀锌板', {}]]), 'Q235')).toEqual(['Q235', 'SUS304', 'SGCC', '镀锌板']);
    expect(gradeOptions(pricing, new Map(), 'SGCC')).toEqual(['SUS304', 'SGCC']);
  });

  test.each([
    ['percent', 0.13, '13'],
    ['percent', 0.1234567, '12.34567'],
    ['number', 2, '2'],
    ['number', undefined, ''],
    ['text', 'a', 'a'],
  ] as const)('a %s seed %j shows as %j', (kind, seed, shown) => {
    expect(seedText(kind, seed)).toBe(shown);
  });

  test.each([
    ['number', '1,130', { value: 1130 }],
    ['number', '¥1,130.00', { notNumber: true }],
    ['number', ' ', { value: undefined }],
    ['percent', '12.5%', { value: 0.125 }],
    ['percent', '１３', { value: 0.13 }],
    ['text', '  Box  ', { value: 'Box' }],
  ] as const)('typed into a %s: %j', (kind, typed, reading) => {
    expect(readTyped(kind, typed)).toEqual(reading);
  });

  test('a number box is right-aligned to its value and wide enough for the figure', () => {
    expect(textBox('number', { left: 100, top: 50, width: 20, height: 14 }, 12)).toEqual({ left: 70, top: 46.8, width: 54, height: 20.4 });
    expect(textBox('lines', { left: 100, top: 50, width: 20, height: 14 }, 10)).toMatchObject({ left: 96, width: 160, height: 45 });
  });

  // A quantity "2" in a cell 40 wide beside the material, a unit "pcs" in a cell 36 wide before the price.
  test.each([
    ['number', { left: 120, top: 50, width: 8, height: 14 }, { left: 100, top: 44, width: 40, height: 26 }, { left: 100, width: 32 }],
    ['text', { left: 204, top: 50, width: 20, height: 14 }, { left: 200, top: 44, width: 36, height: 26 }, { left: 200, width: 36 }],
    // Never narrower than the value, though it spills out of its cell.
    ['text', { left: 204, top: 50, width: 60, height: 14 }, { left: 200, top: 44, width: 36, height: 26 }, { left: 200, width: 64 }],
    // Several lines keep their room.
    ['lines', { left: 204, top: 50, width: 20, height: 14 }, { left: 200, top: 44, width: 36, height: 26 }, { left: 200, width: 192 }],
  ] as const)('a %s box stays inside its table cell', (kind, anchor, cell, box) => {
    expect(textBox(kind, anchor, 12, cell)).toMatchObject(box);
  });
});

describe('placing a popover', () => {
  const desk = { width: 800, height: 1000 };
  const size = { width: 200, height: 120 };

  test.each([
    ['below its value', { left: 100, top: 100, width: 40, height: 14 }, { left: 100, top: 120 }],
    ['above it near the desk’s bottom', { left: 100, top: 900, width: 40, height: 14 }, { left: 100, top: 774 }],
    ['pulled left at the desk’s right edge', { left: 700, top: 100, width: 60, height: 14 }, { left: 560, top: 120 }],
    ['never past the desk’s left margin', { left: 20, top: 100, width: 10, height: 14 }, { left: 20, top: 120 }],
  ])('%s', (_name, target, place) => {
    expect(placeBeside(target, size, desk)).toEqual(place);
  });

  test('below even past the bottom when there is no room above', () => {
    expect(placeBeside({ left: 100, top: 50, width: 40, height: 14 }, size, { width: 800, height: 150 })).toEqual({ left: 100, top: 70 });
  });

  test('a box wider than the desk keeps 8 px at the left', () => {
    expect(placeBeside({ left: 50, top: 10, width: 10, height: 10 }, { width: 900, height: 50 }, desk)).toEqual({ left: 8, top: 26 });
  });
});
