// Column values: checking what a write stores and comparing what filters and orders see.
import { gatewayError } from './errors';
import type { ColumnSpec, ColumnType } from './tables';

const UUID = /^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$/i;
const TIME = /^(\d{4})-(\d{2})-(\d{2})[T ](\d{2}):(\d{2}):(\d{2})(?:\.(\d{1,6}))?(Z|[+-]\d{2}(?::?\d{2})?)?$/;

/** Microseconds since the epoch of a timestamp text, or null when it does not parse. */
export function timeMicros(text: string): number | null {
  const m = TIME.exec(text);
  if (!m) return null;
  const [, y, mo, d, h, mi, s, frac = '', zone = 'Z'] = m;
  let ms = Date.UTC(+y!, +mo! - 1, +d!, +h!, +mi!, +s!);
  if (zone !== 'Z') {
    const sign = zone.startsWith('-') ? -1 : 1;
    const digits = zone.slice(1).replace(':', '');
    ms -= sign * (+digits.slice(0, 2) * 60 + +(digits.slice(2) || '0')) * 60_000;
  }
  return ms * 1000 + +frac.padEnd(6, '0');
}

function invalid(type: string, value: unknown): never {
  throw gatewayError(400, '22P02', `invalid input syntax for type ${type}: "${typeof value === 'string' ? value : JSON.stringify(value)}"`);
}

/** A text argument or column value as the database takes it: a JSON object or array is refused. */
export function textValue(value: unknown): string {
  if (typeof value === 'object' && value !== null) invalid('text', value);
  return String(value);
}

/** The deepest a stored JSON value nests: far beyond what the program writes, far below what copying and reading it back can take. */
export const MAX_JSON_DEPTH = 100;
/** The largest a stored JSON value is, as text. */
export const MAX_JSON_BYTES = 16 * 1024 * 1024;

/**
 * Refuses a JSON value that the trial could not read back at its next start: one nested deeper
 * than `MAX_JSON_DEPTH` (copying or writing it would overflow the stack) or larger than
 * `MAX_JSON_BYTES`. The depth is measured without recursion, so any value may be checked.
 */
export function checkJson(where: string, value: unknown): void {
  const open: [unknown, number][] = [[value, 1]];
  while (open.length > 0) {
    const [item, depth] = open.pop()!;
    if (typeof item !== 'object' || item === null) continue;
    if (depth > MAX_JSON_DEPTH) throw gatewayError(400, '54001', `the JSON value of ${where} nests deeper than ${MAX_JSON_DEPTH} levels`);
    for (const child of Object.values(item)) if (typeof child === 'object' && child !== null) open.push([child, depth + 1]);
  }
  const size = Buffer.byteLength(JSON.stringify(value) ?? '', 'utf8');
  if (size > MAX_JSON_BYTES) throw gatewayError(400, '54000', `the JSON value of ${where} takes ${size} bytes, more than the ${MAX_JSON_BYTES} a value may`);
}

/** The value a column stores for what a write sent; throws the database's error for a bad one. */
export function storedValue(table: string, column: string, spec: ColumnSpec, value: unknown): unknown {
  if (value === null || value === undefined) return null;
  switch (spec.type) {
    case 'uuid':
      if (typeof value !== 'string' || !UUID.test(value)) invalid('uuid', value);
      return value.toLowerCase();
    case 'int':
    case 'bigint': {
      const n = typeof value === 'string' && value.trim() !== '' ? Number(value) : value;
      if (typeof n !== 'number' || !Number.isInteger(n)) invalid(spec.type === 'int' ? 'integer' : 'bigint', value);
      return n;
    }
    case 'bool':
      if (typeof value === 'boolean') return value;
      if (value === 'true' || value === 'false') return value === 'true';
      return invalid('boolean', value);
    case 'timestamptz':
      if (typeof value !== 'string' || timeMicros(value) === null) invalid('timestamp with time zone', value);
      return value;
    case 'text[]':
      if (!Array.isArray(value) || value.some((v) => typeof v !== 'string')) invalid('text[]', value);
      return [...value];
    case 'jsonb':
      checkJson(`column "${column}" of relation "${table}"`, value);
      return structuredClone(value);
    case 'text':
      textValue(value);
      if (spec.values && !spec.values.includes(String(value))) {
        throw gatewayError(400, '22P02', `invalid input value for enum ${table}_${column}: "${String(value)}"`);
      }
      return String(value);
  }
}

/**
 * A filter's text turned into the column's kind, for comparing. Bad text gets the database's
 * error, as the real gateway passes it on.
 */
export function filterValue(type: ColumnType | 'json-text', text: string): unknown {
  switch (type) {
    case 'uuid':
      if (!UUID.test(text)) invalid('uuid', text);
      return text.toLowerCase();
    case 'int':
    case 'bigint': {
      const n = Number(text);
      if (text.trim() === '' || !Number.isInteger(n)) invalid(type === 'int' ? 'integer' : 'bigint', text);
      return n;
    }
    case 'bool':
      if (text !== 'true' && text !== 'false') invalid('boolean', text);
      return text === 'true';
    case 'timestamptz': {
      const micros = timeMicros(text);
      if (micros === null) invalid('timestamp with time zone', text);
      return micros;
    }
    default:
      return text;
  }
}

/** A stored value in the form `filterValue` gives, so the two compare. */
export function comparable(type: ColumnType | 'json-text', value: unknown): unknown {
  if (value === null || value === undefined) return null;
  if (type === 'timestamptz' && typeof value === 'string') return timeMicros(value);
  if (type === 'jsonb' || type === 'text[]') return JSON.stringify(value);
  if (type === 'json-text') return typeof value === 'object' ? JSON.stringify(value) : String(value);
  return value;
}

/** Orders two comparable values; nulls are handled by the caller. */
export function compareValues(a: unknown, b: unknown): number {
  if (typeof a === 'number' && typeof b === 'number') return a - b;
  if (typeof a === 'boolean' && typeof b === 'boolean') return Number(a) - Number(b);
  const x = String(a);
  const y = String(b);
  return x < y ? -1 : x > y ? 1 : 0;
}
