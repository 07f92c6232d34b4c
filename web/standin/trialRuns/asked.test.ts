import { describe, expect, it } from 'vitest';
import { askedIn, beyondIn } from './asked';

describe('what a user asks in plain words', () => {
  it.each([
    ['Q235 2 mm, 50 pcs', { grade: 'Q235', thickness: 2, quantity: 50 }],
    ['板厚应为 2 mm，请按 2 mm 重新展开', { grade: null, thickness: 2, quantity: null }],
    ['材料 sus304L，1.5mm，共 120 件', { grade: 'SUS304L', thickness: 1.5, quantity: 120 }],
    ['2 mm Q235', { grade: 'Q235', thickness: 2, quantity: null }],
    ['80 套 AL5052', { grade: 'AL5052', thickness: null, quantity: 80 }],
    // Not a grade, a thickness or a quantity: a part number, a length, a price.
    ['part XQ2350 is 320 mm long, ¥12.5', { grade: null, thickness: null, quantity: null }],
    ['Bend radius too small', { grade: null, thickness: null, quantity: null }],
    // A length is a thickness only where the text speaks of one.
    ['所有孔位向左移 5 mm', { grade: null, thickness: null, quantity: null }],
    ['板厚改为 2 mm', { grade: null, thickness: 2, quantity: null }],
    ['2mm 厚，孔距边 8 mm', { grade: null, thickness: 2, quantity: null }],
    ['2 mm sheet, 10 pcs of each', { grade: null, thickness: 2, quantity: 10 }],
    ['Make every part 3 mm thick', { grade: null, thickness: 3, quantity: null }],
    ['gauge: 1.2 mm', { grade: null, thickness: 1.2, quantity: null }],
    ['move the hole 5 mm; thickness stays', { grade: null, thickness: null, quantity: null }],
    ['Carbon steel Q235, 2 mm', { grade: 'Q235', thickness: 2, quantity: null }],
  ])('%s', (text, asked) => {
    expect(askedIn(text)).toEqual(asked);
  });

  it('reads a bare length as the thickness in an answer to the thickness question', () => {
    expect(askedIn('1.5 mm', 'thickness').thickness).toBe(1.5);
    expect(askedIn('1.5 mm').thickness).toBeNull();
  });
});

describe('what a user asks that the agents cannot do', () => {
  it.each([
    ['所有孔位向左移 5 mm', ['holes', 'positions, edges and dimensions']],
    ['Deburr every edge', ['deburring', 'positions, edges and dimensions']],
    ['Bend radius too small', ['bends']],
    ['板厚改为 2 mm', []],
  ])('%s', (text, names) => {
    expect(beyondIn(text).map((beyond) => beyond.en)).toEqual(names);
  });
});

