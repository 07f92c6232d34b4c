import { describe, expect, test } from 'vitest';
import { fixtureDoc, quoteEngine } from '../../tests/quoteEngine';
import { previewQuotation } from './engine';
import { formatMoney, inclToExcl, round2, spreadTargetTotal, targetPlan, totalInclVat } from './money';
import type { Doc, Quote } from './records';

const VAT_RANGE = 'the VAT rate must be above -100 %';

const priced = (doc: Doc): Quote => previewQuotation(quoteEngine, doc, 'QT-1', '2025-03-01', 'en', false).quote!;

test.each([
  [1.005, 1], // 1.005 × 100 is 100.49999… in binary
  [0.125, 0.13],
  [-0.125, -0.12], // halves go up, where the engine goes away from zero
  [-2.5, -2.5],
  [12.344999, 12.34],
])('round2(%d) is %d', (x, expected) => {
  expect(round2(x)).toBe(expected);
});

test.each([
  [1234.5, '1,234.50'],
  [0, '0.00'],
  [-9876543.215, '-9,876,543.22'],
  [0.004, '0.00'],
])('formatMoney(%d) is %s', (x, expected) => {
  expect(formatMoney(x)).toBe(expected);
});

describe('inclToExcl', () => {
  test('a price that a cent amount reaches is exact', () => {
    expect(inclToExcl(113, 0.13)).toEqual({ excl: 100, incl: 113, exact: true });
    expect(inclToExcl(50, 0)).toEqual({ excl: 50, incl: 50, exact: true });
  });

  test('a price no cent amount reaches gives the nearest reachable one, the lower on ties', () => {
    // 88.49 reaches 99.99 and 88.50 reaches 100.01: both miss by a cent.
    expect(inclToExcl(100, 0.13)).toEqual({ excl: 88.49, incl: 99.99, exact: false });
  });

  test.each([-1, -1.5, Number.NaN])('a VAT rate of %d fails', (rate) => {
    expect(() => inclToExcl(100, rate)).toThrow(new RangeError(VAT_RANGE));
  });
});

describe('spreadTargetTotal', () => {
  test('the scaled prices reach the target, as the engine prices them', () => {
    const doc = fixtureDoc('workbook.json');
    const quote = priced(doc);
    const lines = quote.lines.map((line, i) => ({ quantity: doc.draft.items![i]!.quantity!, price: line.price_excl_tax }));
    expect(totalInclVat(lines, lines.map((line) => line.price), 0.13)).toBe(quote.totals.incl_tax);

    const spread = spreadTargetTotal(lines, 0.13, 5000);
    // Scaled, the prices are 1705.82 and 101.32; the line of 2 units (the fewer) takes the correction.
    expect(spread).toEqual({ prices: [1705.8, 101.32], total: 5000, exact: true });
    expect(totalInclVat(lines, [1705.82, 101.32], 0.13)).not.toBe(5000);
    spread.prices.forEach((price, i) => (doc.draft.items![i]!.price_excl_tax = price));
    expect(priced(doc).totals.incl_tax).toBe(5000);
  });

  test('only the line with the smallest positive quantity is corrected', () => {
    const lines = [{ quantity: 3, price: 10 }, { quantity: 7, price: 1 }, { quantity: 0, price: 5 }];
    const factor = 100 / totalInclVat(lines, [10, 1, 5], 0.13);
    const spread = spreadTargetTotal(lines, 0.13, 100);
    expect(spread.prices.slice(1)).toEqual([round2(1 * factor), round2(5 * factor)]);
    expect(spread).toMatchObject({ total: 99.99, exact: false });
  });

  test('with every quantity 0 the prices stay and the total is not reached', () => {
    expect(spreadTargetTotal([{ quantity: 0, price: 10 }, { quantity: 0, price: 4 }], 0.13, 100)).toEqual({
      prices: [10, 4],
      total: 0,
      exact: false,
    });
    expect(spreadTargetTotal([], 0.13, 100)).toEqual({ prices: [], total: 0, exact: false });
  });

  test('refuses a target that is not above 0 before a bad rate', () => {
    expect(() => spreadTargetTotal([], -2, 0)).toThrow(new RangeError('the target must be above 0'));
    expect(() => spreadTargetTotal([], -1, 10)).toThrow(new RangeError(VAT_RANGE));
  });
});

describe('targetPlan', () => {
  const doc = fixtureDoc('workbook.json');
  const quote = priced(doc);
  const items = doc.draft.items!;
  const now = [1495.08, 88.8];

  test.each([
    ['', null],
    ['  ', null],
    ['1,00', 'notNumber'],
    ['abc', 'notNumber'],
    ['0', 'notPositive'],
    ['-5', 'notPositive'],
  ])('the text %j answers problem %s and no prices', (typed, problem) => {
    expect(targetPlan(quote, items, 0.13, typed)).toEqual({
      rows: now.map((price, item) => ({ item, now: price, price: null, margin: null })),
      prices: null,
      total: null,
      exact: false,
      problem,
    });
  });

  test('1,000 is read as 1000, with each row\'s new price and margin', () => {
    const plan = targetPlan(quote, items, 0.13, '1,000');
    expect(plan).toMatchObject({ prices: [341.19, 20.26], total: 999.98, exact: false, problem: null });
    expect(plan.rows[1]).toEqual({ item: 1, now: 88.8, price: 20.26, margin: (20.26 - quote.lines[1]!.production_cost) / 20.26 });
  });

  test('a target too small for a price above 0 keeps the rows and gives no prices', () => {
    const plan = targetPlan(quote, items, 0.13, '0.01');
    expect(plan).toMatchObject({ prices: null, total: null, problem: 'zeroPrice' });
    expect(plan.rows.map((row) => row.price)).toEqual([0, 0]);
  });

  test.each([
    ['an incomplete quotation', 'incomplete', priced(fixtureDoc('cabinet.json')), 0.13, 1],
    ['no usable VAT rate', 'noVat', quote, Number.NaN, 2],
    ['a VAT rate of -100 %', 'noVat', quote, -1, 2],
  ])('%s answers %s', (_name, problem, subject, rate, rows) => {
    const plan = targetPlan(subject, subject.draft.items!, rate, '1000');
    expect(plan).toMatchObject({ prices: null, total: null, problem });
    expect(plan.rows).toHaveLength(rows);
  });
});
