// The REST gateway's query grammar as the program uses it: column lists, filters, orders and
// ranges, parsed from a request's query into plain values and checked against the table.
import { gatewayError, Misuse } from './errors';
import type { Row } from './db';
import type { ColumnType, TableSpec } from './tables';
import { comparable, compareValues, filterValue } from './values';

export const MAX_IN_LIST = 100;
/** Operators of the real gateway that the stand-in does not evaluate (yet). */
const UNSERVED_OPERATORS = new Set(['cs', 'cd', 'ov', 'sl', 'sr', 'nxl', 'nxr', 'adj', 'fts', 'plfts', 'phfts', 'wfts', 'match', 'imatch', 'isdistinct']);
const RESERVED = new Set(['select', 'order', 'limit', 'offset', 'on_conflict', 'columns']);

/** A column, or a path into a JSON column (`options->>locale`). */
interface ColumnRef {
  column: string;
  path: { key: string; asText: boolean }[];
  type: ColumnType | 'json-text';
}

interface Filter {
  ref: ColumnRef;
  op: string;
  negate: boolean;
  test: (value: unknown) => boolean | null;
}

interface OrderKey {
  ref: ColumnRef;
  descending: boolean;
  nullsFirst: boolean;
}

export interface Query {
  select: { name: string; ref: ColumnRef }[] | '*';
  filters: Filter[];
  order: OrderKey[];
  limit: number | null;
  offset: number | null;
  /** True when the request asks for a row range (offset or Range header), not only a first-N limit. */
  ranged: boolean;
}

function parseRef(table: string, spec: TableSpec, text: string): ColumnRef {
  const parts = text.split(/(->>|->)/);
  const column = parts[0]!.trim();
  const columnSpec = spec.columns[column];
  if (!columnSpec) throw gatewayError(400, '42703', `column ${table}.${column} does not exist`);
  const path: ColumnRef['path'] = [];
  for (let i = 1; i < parts.length; i += 2) path.push({ key: parts[i + 1]!.replace(/^'|'$/g, ''), asText: parts[i] === '->>' });
  const last = path[path.length - 1];
  const type = last ? (last.asText ? 'json-text' : 'jsonb') : columnSpec.type;
  return { column, path, type };
}

export function readRef(row: Row, ref: ColumnRef): unknown {
  let value = row[ref.column];
  for (const step of ref.path) {
    value = value && typeof value === 'object' ? (value as Record<string, unknown>)[step.key] : undefined;
    if (value === undefined) return null;
  }
  return value ?? null;
}

/** Splits at commas outside parentheses and double quotes. */
function splitTop(text: string): string[] {
  const out: string[] = [];
  let depth = 0;
  let quoted = false;
  let current = '';
  for (const ch of text) {
    if (ch === '"') quoted = !quoted;
    else if (!quoted && ch === '(') depth++;
    else if (!quoted && ch === ')') depth--;
    if (ch === ',' && depth === 0 && !quoted) {
      out.push(current);
      current = '';
    } else current += ch;
  }
  if (current !== '') out.push(current);
  return out;
}

function unquote(text: string): string {
  return text.startsWith('"') && text.endsWith('"') ? text.slice(1, -1).replace(/\\(.)/g, '$1') : text;
}

function likeTest(pattern: string, insensitive: boolean): (value: unknown) => boolean | null {
  const source = pattern
    .split('')
    .map((ch) => (ch === '*' || ch === '%' ? '.*' : ch === '_' ? '.' : ch.replace(/[.+?^${}()|[\]\\]/g, '\\$&')))
    .join('');
  const regex = new RegExp(`^${source}$`, insensitive ? 'is' : 's');
  return (value) => (value === null ? null : regex.test(String(value)));
}

export function parseFilter(table: string, spec: TableSpec, key: string, raw: string): Filter {
  const ref = parseRef(table, spec, key);
  let rest = raw;
  let negate = false;
  if (rest.startsWith('not.')) {
    negate = true;
    rest = rest.slice(4);
  }
  const dot = rest.indexOf('.');
  const op = dot < 0 ? rest : rest.slice(0, dot);
  const operand = dot < 0 ? '' : rest.slice(dot + 1);
  const cmp = (accept: (order: number) => boolean) => {
    const wanted = filterValue(ref.type, operand);
    return (value: unknown) => {
      const stored = comparable(ref.type, value);
      return stored === null ? null : accept(compareValues(stored, wanted));
    };
  };
  let test: Filter['test'];
  switch (op) {
    case 'eq':
      test = cmp((o) => o === 0);
      break;
    case 'neq':
      test = cmp((o) => o !== 0);
      break;
    case 'gt':
      test = cmp((o) => o > 0);
      break;
    case 'gte':
      test = cmp((o) => o >= 0);
      break;
    case 'lt':
      test = cmp((o) => o < 0);
      break;
    case 'lte':
      test = cmp((o) => o <= 0);
      break;
    case 'like':
    case 'ilike':
      test = likeTest(operand, op === 'ilike');
      break;
    case 'is': {
      const wanted = { null: null, true: true, false: false }[operand];
      if (wanted === undefined) throw gatewayError(400, 'PGRST100', `"failed to parse filter (is.${operand})" (line 1, column 4)`);
      test = (value) => value === wanted;
      break;
    }
    case 'in': {
      if (!operand.startsWith('(') || !operand.endsWith(')')) {
        throw gatewayError(400, 'PGRST100', `"failed to parse filter (in.${operand})" (line 1, column 4)`);
      }
      const items = splitTop(operand.slice(1, -1)).map(unquote);
      if (items.length > MAX_IN_LIST) throw new Misuse(`an in filter on ${table}.${key} lists ${items.length} values; the program cuts id lists into slices of ${MAX_IN_LIST}`);
      const wanted = items.map((item) => filterValue(ref.type, item));
      test = (value) => {
        const stored = comparable(ref.type, value);
        return stored === null ? null : wanted.some((w) => compareValues(stored, w) === 0);
      };
      break;
    }
    default:
      if (UNSERVED_OPERATORS.has(op)) throw new Misuse(`the ${op} operator (on ${table}.${key}) is not served by the stand-in yet`);
      throw gatewayError(400, 'PGRST100', `"failed to parse filter (${raw})" (line 1, column ${op.length + 1})`, `unexpected "${op}" expecting an operator`);
  }
  return { ref, op, negate, test };
}

function parseOrder(table: string, spec: TableSpec, text: string): OrderKey[] {
  return splitTop(text).map((item) => {
    const parts = item.split('.');
    let descending = false;
    let nullsFirst: boolean | undefined;
    while (parts.length > 1 && ['asc', 'desc', 'nullsfirst', 'nullslast'].includes(parts[parts.length - 1]!)) {
      const word = parts.pop()!;
      if (word === 'desc') descending = true;
      if (word === 'nullsfirst') nullsFirst = true;
      if (word === 'nullslast') nullsFirst = false;
    }
    // Postgres puts nulls last when ascending and first when descending.
    return { ref: parseRef(table, spec, parts.join('.')), descending, nullsFirst: nullsFirst ?? descending };
  });
}

function parseSelect(table: string, spec: TableSpec, text: string | null): Query['select'] {
  if (text === null || text === '*') return '*';
  return splitTop(text).map((item) => {
    if (item.includes('(')) throw new Misuse(`select "${text}" embeds another table; the stand-in serves plain column lists`);
    const colon = item.search(/:(?!:)/);
    const alias = colon > 0 && item[colon + 1] !== ':' ? item.slice(0, colon) : null;
    const expression = (alias ? item.slice(colon + 1) : item).split('::')[0]!;
    const ref = parseRef(table, spec, expression);
    const lastKey = ref.path[ref.path.length - 1]?.key;
    return { name: alias ?? lastKey ?? ref.column, ref };
  });
}

function nonNegative(name: string, text: string | null): number | null {
  if (text === null) return null;
  const n = Number(text);
  if (!Number.isInteger(n) || n < 0) throw gatewayError(400, 'PGRST103', `"${name}" must be a non-negative integer`);
  return n;
}

export function parseQuery(table: string, spec: TableSpec, params: URLSearchParams, rangeHeader: string | undefined): Query {
  const filters: Filter[] = [];
  for (const [key, value] of params) {
    if (RESERVED.has(key)) continue;
    if (key === 'or' || key === 'and') throw new Misuse(`"${key}" filters are not served by the stand-in yet`);
    filters.push(parseFilter(table, spec, key, value));
  }
  let limit = nonNegative('limit', params.get('limit'));
  let offset = nonNegative('offset', params.get('offset'));
  if (rangeHeader) {
    const m = /^(\d+)-(\d*)$/.exec(rangeHeader.trim());
    if (!m) throw gatewayError(416, 'PGRST103', 'Requested range not satisfiable');
    offset = Number(m[1]);
    if (m[2] !== '') limit = Number(m[2]) - offset + 1;
  }
  const query: Query = {
    select: parseSelect(table, spec, params.get('select')),
    filters,
    order: params.has('order') ? parseOrder(table, spec, params.get('order')!) : [],
    limit,
    offset,
    ranged: params.has('offset') || Boolean(rangeHeader),
  };
  if (query.ranged) checkTotalOrder(table, spec, query);
  return query;
}

/**
 * Pages of a ranged read neither skip nor repeat rows only under a total order: the order's
 * keys, with the columns an `eq` filter holds fixed, must cover one of the table's unique
 * keys, the last order key completing it.
 */
function checkTotalOrder(table: string, spec: TableSpec, query: Query): void {
  const columns = query.order.filter((key) => key.ref.path.length === 0).map((key) => key.ref.column);
  const fixed = query.filters.filter((f) => f.op === 'eq' && !f.negate && f.ref.path.length === 0).map((f) => f.ref.column);
  const keys = [spec.primaryKey, ...(spec.unique ?? [])];
  const last = columns[columns.length - 1];
  const total = last !== undefined && keys.some((key) => key.includes(last) && key.every((name) => columns.includes(name) || fixed.includes(name)));
  if (!total) {
    throw new Misuse(`a ranged read of ${table} ordered by (${columns.join(', ') || 'nothing'}) has no unique last order key, so its pages may skip or repeat rows`);
  }
}

export function matches(row: Row, filters: Filter[]): boolean {
  return filters.every((filter) => {
    const result = filter.test(readRef(row, filter.ref));
    return result === null ? false : filter.negate ? !result : result;
  });
}

export function sortRows(rows: Row[], order: OrderKey[]): Row[] {
  if (order.length === 0) return rows;
  return [...rows].sort((a, b) => {
    for (const key of order) {
      const x = comparable(key.ref.type, readRef(a, key.ref));
      const y = comparable(key.ref.type, readRef(b, key.ref));
      if (x === null || y === null) {
        if (x === y) continue;
        return (x === null) === key.nullsFirst ? -1 : 1;
      }
      const c = compareValues(x, y);
      if (c !== 0) return key.descending ? -c : c;
    }
    return 0;
  });
}

export function project(row: Row, select: Query['select']): Row {
  if (select === '*') return structuredClone(row);
  const out: Row = {};
  for (const item of select) out[item.name] = structuredClone(readRef(row, item.ref));
  return out;
}

export function hasRowFilter(params: URLSearchParams): boolean {
  return [...params.keys()].some((key) => !RESERVED.has(key));
}
