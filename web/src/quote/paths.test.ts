import { describe, expect, test } from 'vitest';
import { appendRow, draftNotesPath, getPath, insertRowAfter, removeRows, rowKeyOf, setPath } from './paths';
import type { Doc, Pricing } from './records';

const FALLBACK: Pricing = {
  vat_rate: 0.13,
  materials: [
    { grade: 'SUS304', density: 7.93, price_per_kg: 17.2 },
    { grade: 'Q235', density: 7.85, price_per_kg: 4.5 },
    { grade: 'AL5052', density: 2.68, price_per_kg: 28 },
  ],
  terms: { notes: ['Prices in CNY', 'Valid 30 days'] },
};

const makeDoc = (): Doc => ({
  draft: { items: [{ name: 'A', quantity: 2, sheet_parts: [{ name: 'p0' }, { name: 'p1' }] }], terms: {} },
  pricing: { vat_rate: 0.09 },
});

describe('getPath', () => {
  test.each([
    ['draft.items.0.name', 'A'],
    ['draft.items.0.sheet_parts.1.name', 'p1'],
    ['draft.items.1', undefined],
    ['draft.items.00.name', undefined],
    ['draft.items.-1', undefined],
    ['draft.items.length', undefined],
    ['draft.items.0.name.length', undefined],
    ['draft..items', undefined],
    ['draft.__proto__', undefined],
    ['draft.constructor', undefined],
    ['pricing.toString', undefined],
  ])('%s reads %j', (path, expected) => {
    expect(getPath(makeDoc(), path)).toEqual(expected);
  });
});

describe('setPath', () => {
  test('copies a pricing list the document lacks from the fallback before editing one row', () => {
    const doc = makeDoc();
    setPath(doc, 'pricing.materials.2.price_per_kg', 30, FALLBACK);
    expect(doc.pricing.materials).toEqual([FALLBACK.materials![0], FALLBACK.materials![1], { ...FALLBACK.materials![2], price_per_kg: 30 }]);
    expect(FALLBACK.materials![2]!.price_per_kg).toBe(28);
    setPath(doc, 'pricing.vat_rate', 0.06, FALLBACK);
    expect(doc.pricing.vat_rate).toBe(0.06);
  });

  test('makes missing containers when writing, and deletes quietly through them', () => {
    const doc = makeDoc();
    setPath(doc, 'draft.customer.company', 'ACME');
    setPath(doc, 'draft.items.0.risks.0.note', 'thin');
    setPath(doc, 'draft.items.0.sheet_parts.2.name', 'p2');
    expect(doc.draft.customer).toEqual({ company: 'ACME' });
    expect(doc.draft.items![0]!.risks).toEqual([{ note: 'thin' }]);
    expect(doc.draft.items![0]!.sheet_parts!.map((part) => part.name)).toEqual(['p0', 'p1', 'p2']);

    const before = structuredClone(doc);
    setPath(doc, 'draft.requirements.0.topic', undefined);
    setPath(doc, 'draft.customer.phone', undefined);
    expect(doc).toEqual(before);
  });

  test('deleting removes a key or splices a row out', () => {
    const doc = makeDoc();
    setPath(doc, 'draft.items.0.sheet_parts.0', undefined);
    setPath(doc, 'draft.items.0.quantity', undefined);
    expect(doc.draft.items![0]).toEqual({ name: 'A', sheet_parts: [{ name: 'p1' }] });
  });

  test.each([
    'draft.items.2.name',
    'draft.items.x',
    'draft.items.0.name.first',
    'draft..items',
    'draft.items.0.__proto__.polluted',
    'pricing.prototype',
  ])('%s is a bad path', (path) => {
    expect(() => setPath(makeDoc(), path, 1)).toThrow(new Error(`bad path: ${path}`));
    expect(({} as Record<string, unknown>).polluted).toBeUndefined();
  });
});

describe('rows', () => {
  test('insertRowAfter and appendRow answer the new row\'s path', () => {
    const doc = makeDoc();
    expect(insertRowAfter(doc, 'draft.items.0.sheet_parts.0', { name: 'mid' })).toBe('draft.items.0.sheet_parts.1');
    expect(doc.draft.items![0]!.sheet_parts!.map((part) => part.name)).toEqual(['p0', 'mid', 'p1']);
    expect(appendRow(doc, 'draft.questions', 'why?')).toBe('draft.questions.0');
    expect(appendRow(doc, 'draft.questions', 'when?')).toBe('draft.questions.1');
    expect(appendRow(doc, 'pricing.materials', { grade: 'X', density: 1, price_per_kg: 1 }, FALLBACK)).toBe('pricing.materials.3');
    expect(doc.draft.questions).toEqual(['why?', 'when?']);
  });

  test.each([
    ['insertRowAfter', 'draft.items', 'not a row: draft.items'],
    ['insertRowAfter', 'draft.items.5', 'not a row: draft.items.5'],
    ['appendRow', 'draft.items.0', 'not a list: draft.items.0'],
    ['appendRow', 'draft.items.0.name', 'not a list: draft.items.0.name'],
  ])('%s(%s) throws %s', (name, path, message) => {
    const doc = makeDoc();
    const call = name === 'insertRowAfter' ? () => insertRowAfter(doc, path, {}) : () => appendRow(doc, path, {});
    expect(call).toThrow(new Error(message));
  });

  test('removeRows removes from the highest index down, once per row', () => {
    const doc = makeDoc();
    doc.draft.questions = ['q0', 'q1', 'q2', 'q3'];
    removeRows(doc, ['draft.questions.1', 'draft.items.0.sheet_parts.0', 'draft.questions.3', 'draft.questions.1'], FALLBACK);
    expect(doc.draft.questions).toEqual(['q0', 'q2']);
    expect(doc.draft.items![0]!.sheet_parts).toEqual([{ name: 'p1' }]);
  });

  test('removeRows removes rows inside a list before rows of the list around them', () => {
    const doc: Doc = {
      draft: {
        items: ['A', 'B', 'C'].map((name) => ({ name, sheet_parts: [{ name: `${name}0` }, { name: `${name}1` }] })),
        terms: {},
      },
      pricing: {},
    };
    removeRows(doc, ['draft.items.0', 'draft.items.1.sheet_parts.0'], FALLBACK);
    expect(doc.draft.items).toEqual([
      { name: 'B', sheet_parts: [{ name: 'B1' }] },
      { name: 'C', sheet_parts: [{ name: 'C0' }, { name: 'C1' }] },
    ]);
  });
});

describe('notes', () => {
  test('removing the only note of a draft whose pricing has notes leaves one empty note', () => {
    const doc = makeDoc();
    doc.draft.terms = { notes: ['Own note'] };
    removeRows(doc, ['draft.terms.notes.0'], FALLBACK);
    expect(doc.draft.terms.notes).toEqual(['']);

    const bare = makeDoc();
    bare.draft.terms = { notes: ['Own note'] };
    removeRows(bare, ['draft.terms.notes.0'], { terms: { notes: [] } });
    expect(bare.draft.terms.notes).toEqual([]);
  });

  test('a pricing note is edited in the draft\'s copy, never in the pricing\'s list', () => {
    const doc = makeDoc();
    const pricing = structuredClone(FALLBACK);
    expect(draftNotesPath(doc, 'pricing.terms.notes.1', pricing)).toBe('draft.terms.notes.1');
    expect(doc.draft.terms!.notes).toEqual(FALLBACK.terms!.notes);
    expect(doc.draft.terms!.notes).not.toBe(pricing.terms!.notes);

    removeRows(doc, ['pricing.terms.notes.0'], pricing);
    expect(doc.draft.terms!.notes).toEqual(['Valid 30 days']);
    expect(pricing).toEqual(FALLBACK);
    expect(draftNotesPath(doc, 'pricing.terms.payment', pricing)).toBe('pricing.terms.payment');
  });

  test('removing every copied pricing note leaves one empty note, so none are printed', () => {
    const doc = makeDoc();
    removeRows(doc, ['pricing.terms.notes.0', 'pricing.terms.notes.1'], FALLBACK);
    expect(doc.draft.terms!.notes).toEqual(['']);
  });
});

test.each([
  ['draft.items', { name: 'A', spec: 'S' }, 'A\nS'],
  ['draft.items.3.sheet_parts', { name: 'p', material: 'x' }, 'p'],
  ['draft.items.0.processes', { process: 'weld' }, 'weld'],
  ['draft.items.0.risks', { note: 7 }, ''],
  ['draft.requirements', { topic: 'T' }, 'T\n'],
  ['draft.terms.notes', 'note', 'note'],
])('the rows of %s are known by their key', (list, row, key) => {
  expect(rowKeyOf(list)?.(row)).toBe(key);
});

test('lists outside the table have no row identity', () => {
  expect(rowKeyOf('pricing.materials')).toBeUndefined();
  expect(rowKeyOf('draft.items.0.sources')).toBeUndefined();
  expect(rowKeyOf('draft.items.0')).toBeUndefined();
});
