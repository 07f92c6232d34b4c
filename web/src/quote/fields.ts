// What a field of a document is: who owns it, how many priced figures it moves, which editor it
// needs, and how typed values are read and stored.
import { segmentsOf } from './paths';
import type { Quote } from './records';

export type RateScope = 'lines' | 'items';

export type FieldRole =
  | { role: 'system' }
  | { role: 'input' }
  | { role: 'supplier' }
  | { role: 'rate'; of: RateScope; affects: number }
  | { role: 'name'; affects: number }
  | { role: 'library'; affects: number };

export type FieldKind = 'percent' | 'level' | 'confidence' | 'grade' | 'toggle' | 'number' | 'lines' | 'text';

/** What each rate acts on; `validity_days` and `number_prefix` are not rates. */
export const RATE_SCOPES: Readonly<Record<string, RateScope>> = {
  labor_rate: 'lines',
  labor_redundancy: 'lines',
  material_loss: 'items',
  overhead_rate: 'items',
  purchased_markup: 'items',
  outsourced_markup: 'items',
  packaging_rate: 'items',
  logistics_rate: 'items',
  gross_margin: 'items',
  min_unit_price: 'items',
  vat_rate: 'items',
};

/** Fields edited as numbers, by their last path segment. */
export const NUMBER_FIELDS: ReadonlySet<string> = new Set([
  'quantity', 'thickness_mm', 'length_mm', 'width_mm', 'qty', 'weight_kg', 'price_per_kg', 'density',
  'cut_m', 'pierces', 'bends', 'hours', 'amount', 'unit_cost', 'price_excl_tax', 'hand_hours',
  'hand_cut_hours', 'hand_bend_hours', 'validity_days', 'min_unit_price', 'labor_rate', 'speed_m_min',
  'pierce_s', 'setup_h', 'rate', 'simple', 'normal', 'complex', 'gross_margin', 'vat_rate',
  'labor_redundancy', 'overhead_rate', 'material_loss', 'purchased_markup', 'outsourced_markup',
  'packaging_rate', 'logistics_rate',
]);

export const LEVELS = ['simple', 'normal', 'complex'] as const;
export const CONFIDENCES = ['high', 'medium', 'low'] as const;

const NAMING_FIELDS = new Set(['grade', 'name', 'aliases']);
const hasRate = (key: string) => Object.prototype.hasOwnProperty.call(RATE_SCOPES, key);
const present = (value: unknown) => value !== undefined && value !== null;

/** Every costed process line of the quote. */
const costedProcesses = (quote: Quote | null) => (quote?.lines ?? []).flatMap((line) => line.processes);

/** How many priced figures a rate moves. */
export function rateAffects(key: string, quote: Quote | null): number {
  const lines = quote?.lines ?? [];
  const items = quote?.draft.items ?? [];
  const library = quote?.pricing?.processes ?? [];
  const count = <T>(rows: readonly T[], test: (row: T) => boolean) => rows.filter(test).length;
  switch (key) {
    case 'labor_rate':
      return count(costedProcesses(quote), (cost) => cost.std === null || !present(library[cost.std]?.rate));
    case 'labor_redundancy':
      return costedProcesses(quote).length;
    case 'material_loss':
      return count(lines, (line) => line.parts.length > 0);
    case 'overhead_rate':
      return count(lines, (line) => line.processes.length > 0);
    case 'purchased_markup':
      return count(items, (item) => (item.purchased?.length ?? 0) > 0);
    case 'outsourced_markup':
      return count(items, (item) => (item.outsourced?.length ?? 0) > 0);
    case 'gross_margin':
    case 'min_unit_price':
      return count(lines, (line) => !line.manual_price);
    default:
      return lines.length;
  }
}

/** Who owns the field at the path, and how many priced figures an edit of it moves. */
export function fieldRole(path: string, quote: Quote | null, inParameters = false): FieldRole {
  const segments = segmentsOf(path) ?? path.split('.');
  const [first, second, third, fourth] = segments;
  if (first === 'quote') return { role: 'system' };
  if (first !== 'pricing') return { role: 'input' };
  if (second === 'supplier') return { role: 'supplier' };
  if (segments.length === 2 && second !== undefined && hasRate(second)) {
    if (inParameters) return { role: 'input' };
    return { role: 'rate', of: RATE_SCOPES[second]!, affects: rateAffects(second, quote) };
  }
  if (third === undefined || fourth === undefined) return { role: 'input' };
  const row = Number(third);
  if (second === 'materials') return materialRole(row, fourth, quote);
  if (second === 'processes' || second === 'cutting') {
    const link = second === 'processes' ? 'std' : 'cut_row';
    const affects = costedProcesses(quote).filter((cost) => cost[link] === row).length;
    return { role: NAMING_FIELDS.has(fourth) ? 'name' : 'library', affects };
  }
  return { role: 'input' };
}

function materialRole(row: number, field: string, quote: Quote | null): FieldRole {
  const grade = quote?.pricing?.materials?.[row]?.grade;
  const counting = (quote?.lines ?? []).flatMap((line, i) =>
    grade === undefined
      ? []
      : line.parts
          .filter((part) => part.material === grade)
          .map((part) => quote?.draft.items?.[i]?.sheet_parts?.[part.part]),
  );
  if (NAMING_FIELDS.has(field)) return { role: 'name', affects: counting.length };
  if (field === 'price_per_kg') {
    return { role: 'library', affects: counting.filter((part) => !present(part?.price_per_kg)).length };
  }
  if (field === 'density') {
    return {
      role: 'library',
      affects: counting.filter((part) => !present(part?.density) && !present(part?.weight_kg)).length,
    };
  }
  return { role: 'input' };
}

/** The editor a field needs. */
export function fieldKind(path: string, percent: boolean, value: unknown): FieldKind {
  const segments = path.split('.');
  const last = segments[segments.length - 1] ?? '';
  if (percent) return 'percent';
  if (last === 'level') return segments.includes('risks') ? 'confidence' : 'level';
  if (last === 'bend_level') return 'level';
  if (last === 'material' && segments.includes('sheet_parts')) return 'grade';
  if (last === 'assumed') return 'toggle';
  if (last === 'confidence') return 'confidence';
  if (NUMBER_FIELDS.has(last)) return 'number';
  if (typeof value === 'string' && /[\n\r]/.test(value)) return 'lines';
  return 'text';
}

const oneOf = (value: unknown, set: readonly string[]): string | undefined => {
  const text = typeof value === 'string' ? value.trim().toLowerCase() : undefined;
  return text !== undefined && set.includes(text) ? text : undefined;
};

/** The value an editor starts from. */
export function normaliseFieldValue(kind: FieldKind, path: string, value: unknown): unknown {
  switch (kind) {
    case 'level':
      return oneOf(value, LEVELS) ?? 'normal';
    case 'confidence':
      return oneOf(value, CONFIDENCES) ?? (/\.risks\.(?:0|[1-9]\d*)\.level$/.test(path) ? undefined : 'high');
    case 'toggle':
      return value === true;
    default:
      return value;
  }
}

/** The value to store; a normal level is stored as absent, the engine's default. */
export function storedFieldValue(kind: FieldKind, value: unknown): unknown {
  return kind === 'level' && value === 'normal' ? undefined : value;
}

const GROUPED = /^[+-]?\d{1,3}(?:,\d{3})+(?:\.\d+)?$/;
const PLAIN = /^[+-]?(?:\d+(?:\.\d+)?|\.\d+)(?:[eE][+-]?\d+)?$/;

/**
 * A typed number: full-width digits and signs read as ASCII, white space ignored, commas only as
 * thousands groups. Undefined when nothing was typed, null when the text is not a number.
 */
export function parseNumber(typed: string, percent = false): number | null | undefined {
  let text = typed.normalize('NFKC').replace(/\s+/gu, '');
  if (percent && text.endsWith('%')) text = text.slice(0, -1);
  if (text === '') return undefined;
  if (text.includes(',')) {
    if (!GROUPED.test(text)) return null;
    text = text.replaceAll(',', '');
  }
  if (!PLAIN.test(text)) return null;
  const value = Number(text);
  return Number.isFinite(value) ? value : null;
}
