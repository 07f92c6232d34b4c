// The editor's money arithmetic in CNY: rounding to the cent, VAT-inclusive prices typed by hand
// and spreading a target total over the items.
import { parseNumber } from './fields';
import type { Item, Quote } from './records';

/** Rounds to the cent; halves go towards positive infinity (the engine rounds them away from zero). */
export function round2(x: number): number {
  return Math.round(x * 100) / 100;
}

/** Whole cents of an amount. */
export function cents(x: number): number {
  return Math.round(x * 100);
}

const moneyFormat = new Intl.NumberFormat('en-US', {
  minimumFractionDigits: 2,
  maximumFractionDigits: 2,
  useGrouping: true,
});

/** 1234.5 reads 1,234.50. */
export function formatMoney(x: number): string {
  return moneyFormat.format(x);
}

const VAT_RANGE = 'the VAT rate must be above -100 %';

function checkVat(rate: number): void {
  if (!(1 + rate > 0)) throw new RangeError(VAT_RANGE);
}

export interface InclToExcl {
  excl: number;
  incl: number;
  exact: boolean;
}

/** The unit price excluding VAT whose VAT-inclusive price comes nearest to the one typed. */
export function inclToExcl(incl: number, rate: number): InclToExcl {
  checkVat(rate);
  const base = round2(incl / (1 + rate));
  let best: InclToExcl | null = null;
  let bestMiss = Infinity;
  for (let k = -3; k <= 3; k += 1) {
    const excl = round2(base + k / 100);
    const reached = round2(excl * (1 + rate));
    const miss = Math.abs(cents(reached) - cents(incl));
    if (best === null || miss < bestMiss) {
      bestMiss = miss;
      best = { excl, incl: reached, exact: miss === 0 };
    }
  }
  return best!;
}

export interface PricedQuantity {
  quantity: number;
}

/** The order total including VAT, rounded per unit price and per line as the engine does. */
export function totalInclVat(lines: readonly PricedQuantity[], prices: readonly number[], rate: number): number {
  let sum = 0;
  lines.forEach((line, i) => {
    sum += round2(round2((prices[i] ?? 0) * (1 + rate)) * line.quantity);
  });
  return round2(sum);
}

export interface SpreadLine {
  quantity: number;
  price: number;
}

export interface Spread {
  prices: number[];
  total: number;
  exact: boolean;
}

/**
 * New unit prices scaled to reach a target total including VAT; the line with the smallest
 * positive quantity takes the correction of the last cents.
 */
export function spreadTargetTotal(lines: readonly SpreadLine[], rate: number, target: number): Spread {
  if (!(target > 0)) throw new RangeError('the target must be above 0');
  checkVat(rate);
  if (lines.length === 0) return { prices: [], total: 0, exact: false };

  const current = totalInclVat(lines, lines.map((line) => line.price), rate);
  const factor = current > 0 ? target / current : 1;
  const scaled = lines.map((line) => round2(line.price * factor));
  const miss = (prices: readonly number[]) => Math.abs(cents(totalInclVat(lines, prices, rate)) - cents(target));

  let best = scaled;
  let bestMiss = miss(scaled);
  let bestMove = 0;
  const fixer = correctingLine(lines);
  if (fixer !== null) {
    const quantity = lines[fixer]!.quantity;
    const estimate = Math.round(((target - totalInclVat(lines, scaled, rate)) / ((1 + rate) * quantity)) * 100);
    if (Number.isFinite(estimate)) {
      for (let move = estimate - 100; move <= estimate + 100; move += 1) {
        const corrected = round2(scaled[fixer]! + move / 100);
        if (corrected <= 0) continue;
        const candidate = scaled.slice();
        candidate[fixer] = corrected;
        const candidateMiss = miss(candidate);
        if (candidateMiss < bestMiss || (candidateMiss === bestMiss && Math.abs(move) < Math.abs(bestMove))) {
          best = candidate;
          bestMiss = candidateMiss;
          bestMove = move;
        }
      }
    }
  }
  return { prices: best, total: totalInclVat(lines, best, rate), exact: bestMiss === 0 };
}

/** The line with the smallest positive quantity (the first on ties), or null. */
function correctingLine(lines: readonly SpreadLine[]): number | null {
  let found: number | null = null;
  lines.forEach((line, i) => {
    if (line.quantity > 0 && (found === null || line.quantity < lines[found]!.quantity)) found = i;
  });
  return found;
}

export type TargetProblem = 'incomplete' | 'noVat' | 'notNumber' | 'notPositive' | 'unusable' | 'zeroPrice';

export interface TargetRow {
  item: number;
  now: number;
  price: number | null;
  margin: number | null;
}

export interface TargetPlan {
  rows: TargetRow[];
  prices: number[] | null;
  total: number | null;
  exact: boolean;
  problem: TargetProblem | null;
}

/** The target dialog's plan: new unit prices and margins for a typed target total, or why not. */
export function targetPlan(quote: Quote, items: readonly Item[], rate: number, typed: string): TargetPlan {
  const priced = quote.lines.map((line, item) => ({ line, item })).filter(({ line }) => line.ok !== false);
  const rows: TargetRow[] = priced.map(({ line, item }) => ({ item, now: line.price_excl_tax, price: null, margin: null }));
  const refuse = (problem: TargetProblem | null): TargetPlan => ({ rows, prices: null, total: null, exact: false, problem });

  if (quote.complete === false || quote.lines.some((line) => line.ok === false)) return refuse('incomplete');
  if (!Number.isFinite(rate) || 1 + rate <= 0) return refuse('noVat');
  const target = parseNumber(typed);
  if (target === undefined) return refuse(null);
  if (target === null) return refuse('notNumber');
  if (target <= 0) return refuse('notPositive');

  let spread: Spread;
  try {
    spread = spreadTargetTotal(
      rows.map((row) => ({ quantity: items[row.item]?.quantity ?? 0, price: row.now })),
      rate,
      target,
    );
  } catch {
    return refuse('unusable');
  }
  if (spread.prices.some((price) => !Number.isFinite(price))) return refuse('unusable');

  const planned = rows.map((row, i) => {
    const price = spread.prices[i]!;
    const cost = priced[i]!.line.production_cost;
    return { ...row, price, margin: price > 0 ? (price - cost) / price : null };
  });
  if (planned.some((row) => row.price <= 0)) {
    return { rows: planned, prices: null, total: null, exact: false, problem: 'zeroPrice' };
  }
  return { rows: planned, prices: spread.prices, total: spread.total, exact: spread.exact, problem: null };
}
