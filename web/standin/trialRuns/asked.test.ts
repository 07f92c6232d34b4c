import { describe, expect, it } from 'vitest';
import { askedIn } from './asked';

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
  ])('%s', (text, asked) => {
    expect(askedIn(text)).toEqual(asked);
  });
});
