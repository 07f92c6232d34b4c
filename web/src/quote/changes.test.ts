import { describe, expect, test } from 'vitest';
import { changedPaths, matchRows, sortedJson } from './changes';
import { setPath } from './paths';
import type { Doc, Pricing } from './records';

const FALLBACK: Pricing = {
  vat_rate: 0.13,
  materials: [{ grade: 'SUS304', density: 7.93, price_per_kg: 17.2 }],
  terms: { notes: ['Prices in CNY'] },
};

const item = (name: string, quantity = 1) => ({ name, spec: '', quantity, sheet_parts: [{ name: `${name}-part`, qty: 1 }] });

const makeDoc = (): Doc => ({
  draft: { project: 'Cabinet', items: [item('A'), item('B')], questions: ['q0'] },
  pricing: { vat_rate: 0.09 },
});

test('sortedJson sorts the keys of every object and keeps lists in order', () => {
  expect(sortedJson({ b: [{ d: 1, c: 2 }, 3], a: null })).toBe('{"a":null,"b":[{"c":2,"d":1},3]}');
  expect(sortedJson(undefined)).toBe('');
});

describe('matchRows', () => {
  const byKey = (row: { k: string }) => row.k;

  test('prefers equal keys, then identical rows, keeping order', () => {
    const older = [{ k: 'a', v: 1 }, { k: 'b', v: 1 }, { k: 'a', v: 2 }];
    const newer = [{ k: 'a', v: 2 }, { k: 'c', v: 1 }];
    expect(matchRows(older, newer, byKey)).toEqual({ pairs: [[2, 0]], removed: [0, 1], added: [1] });
  });

  test('rows left between matches pair by position, or by the similar function', () => {
    const older = [{ k: 'x' }, { k: 'p', v: 1 }, { k: 'q', v: 2 }, { k: 'y' }];
    const newer = [{ k: 'x' }, { k: 'r', v: 2 }, { k: 'y' }];
    expect(matchRows(older, newer, byKey)).toEqual({ pairs: [[0, 0], [1, 1], [3, 2]], removed: [2], added: [] });
    const sameV = (a: { v?: number }, b: { v?: number }) => a.v === b.v;
    expect(matchRows(older, newer, byKey, sameV)).toEqual({ pairs: [[0, 0], [2, 1], [3, 2]], removed: [1], added: [] });
  });

  test('empty sides', () => {
    expect(matchRows([], [{ k: 'a' }], byKey)).toEqual({ pairs: [], removed: [], added: [0] });
    expect(matchRows([{ k: 'a' }], [], byKey)).toEqual({ pairs: [], removed: [0], added: [] });
  });
});

describe('changedPaths', () => {
  test('a document against itself, or against its copy, has no changes', () => {
    const doc = makeDoc();
    expect(changedPaths(doc, doc, FALLBACK).size).toBe(0);
    expect(changedPaths(doc, structuredClone(doc), FALLBACK).size).toBe(0);
  });

  test('editing one field of one item reports that one path', () => {
    const current = makeDoc();
    setPath(current, 'draft.items.1.quantity', 5);
    expect([...changedPaths(makeDoc(), current, FALLBACK)]).toEqual(['draft.items.1.quantity']);
  });

  test('swapping two items matches one and reports the other as removed and added', () => {
    const current = makeDoc();
    current.draft.items!.reverse();
    expect([...changedPaths(makeDoc(), current, FALLBACK)].sort()).toEqual([
      'draft.items.1.name',
      'draft.items.1.quantity',
      'draft.items.1.sheet_parts.0.name',
      'draft.items.1.sheet_parts.0.qty',
      'draft.items.1.spec',
      'draft.items.removed.0.name',
      'draft.items.removed.0.quantity',
      'draft.items.removed.0.sheet_parts.0.name',
      'draft.items.removed.0.sheet_parts.0.qty',
      'draft.items.removed.0.spec',
    ]);
  });

  test('a removed row past the newer list\'s end is reported at its own index, one within it under removed', () => {
    const saved = makeDoc();
    saved.draft.items!.push(item('C'));
    const current = structuredClone(saved);
    current.draft.items!.splice(1, 1);
    current.draft.questions = [];
    expect([...changedPaths(saved, current, FALLBACK)].sort()).toEqual([
      'draft.items.removed.1.name',
      'draft.items.removed.1.quantity',
      'draft.items.removed.1.sheet_parts.0.name',
      'draft.items.removed.1.sheet_parts.0.qty',
      'draft.items.removed.1.spec',
      'draft.questions.0',
    ]);
  });

  test('a pricing key copied from the fallback counts only for what was changed in it', () => {
    const current = makeDoc();
    setPath(current, 'pricing.materials.0.price_per_kg', 18, FALLBACK);
    expect([...changedPaths(makeDoc(), current, FALLBACK)]).toEqual(['pricing.materials.0.price_per_kg']);
  });

  test('the draft\'s copy of the organisation\'s notes counts only for what was changed in it', () => {
    const current = makeDoc();
    current.draft.terms = { notes: ['Prices in CNY', 'Delivery extra'] };
    expect([...changedPaths(makeDoc(), current, FALLBACK)]).toEqual(['draft.terms.notes.1']);
  });

  test('a value that changes type is reported at its path', () => {
    const current = makeDoc();
    current.draft.project = { name: 'Cabinet' } as unknown as string;
    current.pricing.vat_rate = '0.09' as unknown as number;
    expect([...changedPaths(makeDoc(), current, FALLBACK)]).toEqual(['draft.project', 'pricing.vat_rate']);
  });
});
