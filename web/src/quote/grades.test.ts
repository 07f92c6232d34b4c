import { describe, expect, test, vi } from 'vitest';
import { fixtureDoc, quoteEngine } from '../../tests/quoteEngine';
import { effectivePricing, previewQuotation } from './engine';
import { detectPartsMaterial, docCustomMaterials, gradeCandidates, withPartsMaterial } from './grades';
import { setPath } from './paths';
import type { Doc } from './records';

test.each([
  ['SUS304', ['SUS304']],
  [' SUS304 / Q235 ', ['SUS304 / Q235', 'SUS304', 'Q235']],
  ['304、316L，Q235+AL5052;SPCC；SGCC,X', ['304、316L，Q235+AL5052;SPCC；SGCC,X', '304', '316L', 'Q235', 'AL5052', 'SPCC', 'SGCC', 'X']],
  ['304\u00a0不锈钢\u3000316', ['304\u00a0不锈钢\u3000316', '304不锈钢', '不锈钢', '316不锈钢']],
  ['A A / A', ['A A / A', 'A']],
  ['  ', []],
])('gradeCandidates(%j)', (text, expected) => {
  expect(gradeCandidates(text)).toEqual(expected);
});

describe('detectPartsMaterial over the real engine', () => {
  const price = (doc: Doc, interactive: boolean) => previewQuotation(quoteEngine, doc, 'QT-1', '2025-03-01', 'zh-CN', interactive);

  /** The document after the item's material text was typed, with the two pricers the editor passes. */
  function edit(name: string, item: number, text: string) {
    const doc = fixtureDoc(name);
    setPath(doc, `draft.items.${item}.material`, text);
    const grades = (effectivePricing(quoteEngine, doc.pricing).materials ?? []).map((material) => material.grade);
    const custom = docCustomMaterials(doc, grades);
    const priceCurrent = vi.fn(() => price(doc, true));
    const priceWithGrade = vi.fn((i: number, grade: string) => price(withPartsMaterial(doc, i, grade, custom), false));
    return { doc, priceCurrent, priceWithGrade };
  }

  test('the first candidate that prices without new errors on the item\'s parts decides', () => {
    // "Box" has a part of Q235, which the fixture's price list lacks; the whole text is no grade.
    const { doc, priceCurrent, priceWithGrade } = edit('cabinet.json', 1, 'SUS304 / Q235');
    expect(detectPartsMaterial(doc, ['draft.items.1.material'], 'SUS304 / Q235', priceCurrent, priceWithGrade)).toEqual({
      item: 1,
      grade: 'SUS304',
    });
    expect(priceWithGrade.mock.calls).toEqual([[1, 'SUS304 / Q235'], [1, 'SUS304']]);
    expect(doc.draft.items![1]!.sheet_parts![0]!.material).toBe('Q235');
  });

  test('an alias of the grade every part already has changes nothing', () => {
    const { doc, priceCurrent, priceWithGrade } = edit('workbook.json', 1, '304');
    expect(detectPartsMaterial(doc, ['draft.items.1.material'], '304', priceCurrent, priceWithGrade)).toBeNull();
  });

  test('a grade that only some parts have is proposed for all of them', () => {
    // The cabinet's mounting plate is SGCC at its own price; the other two parts are SUS304.
    const { doc, priceCurrent, priceWithGrade } = edit('workbook.json', 0, '304');
    expect(detectPartsMaterial(doc, ['draft.items.0.material'], '304', priceCurrent, priceWithGrade)).toEqual({
      item: 0,
      grade: 'SUS304',
    });
  });

  test('every candidate skipped, or an edit that is not one item\'s material text, answers null', () => {
    const { doc, priceCurrent, priceWithGrade } = edit('cabinet.json', 1, 'unobtainium');
    expect(detectPartsMaterial(doc, ['draft.items.1.material'], 'unobtainium', priceCurrent, priceWithGrade)).toBeNull();
    const cases: [string[], unknown][] = [
      [['draft.items.1.material', 'draft.items.1.name'], 'SUS304'],
      [['draft.items.1.finish'], 'SUS304'],
      [['draft.items.1.material'], 304],
      [['draft.items.1.material'], ' '],
      [['draft.items.7.material'], 'SUS304'],
    ];
    priceCurrent.mockClear();
    for (const [paths, value] of cases) {
      expect(detectPartsMaterial(doc, paths, value, priceCurrent, priceWithGrade)).toBeNull();
    }
    expect(priceCurrent).not.toHaveBeenCalled();
  });
});
