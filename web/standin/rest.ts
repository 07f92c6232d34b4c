// The REST gateway: table reads and writes under the row rules, and remote procedures.
import { refused, type Database, type Row } from './db';
import { gatewayError, Misuse } from './errors';
import { hasRowFilter, matches, parseQuery, project, sortRows, type Query } from './grammar';
import { jsonBody, preferences, type Incoming, type Reply } from './http';
import type { Procedure } from './procedures/procedure';
import type { Caller, TableSpec } from './tables';

const OBJECT_TYPE = 'application/vnd.pgrst.object+json';
/** The most rows one read answers, whatever it asks for, as the hosted gateway is set up. */
export const MAX_ROWS = 1000;

export interface RestContext {
  db: Database;
  caller: Caller;
  procedures: ReadonlyMap<string, Procedure>;
}

export function handleRest(req: Incoming, path: string, ctx: RestContext): Reply {
  const rpc = /^rpc\/([^/]+)$/.exec(path);
  if (rpc) return callProcedure(req, decodeURIComponent(rpc[1]!), ctx);
  const table = decodeURIComponent(path);
  const spec = ctx.db.spec(table);
  if (!spec) throw gatewayError(404, 'PGRST205', `Could not find the table 'public.${table}' in the schema cache`);
  const query = parseQuery(table, spec, req.url.searchParams, req.headers.range);
  switch (req.method) {
    case 'GET':
    case 'HEAD':
      return read(req, table, query, ctx);
    // Each write is one statement: every row of it kept, or none.
    case 'POST':
      return ctx.db.atomically(() => insert(req, table, spec, query, ctx));
    case 'PATCH':
      return ctx.db.atomically(() => update(req, table, query, ctx));
    case 'DELETE':
      return ctx.db.atomically(() => remove(req, table, query, ctx));
    default:
      throw gatewayError(405, 'PGRST117', `Unsupported HTTP method: ${req.method}`);
  }
}

function singleWanted(req: Incoming): boolean {
  return (req.headers.accept ?? '').includes(OBJECT_TYPE);
}

/** The answer for a set of rows: the array, or one object when the caller asked for exactly one. */
function rowsReply(req: Incoming, rows: Row[], status: number, range: { offset: number; total: number | null }): Reply {
  const counted = preferences(req).has('count');
  const end = range.offset + rows.length - 1;
  const contentRange = `${rows.length ? `${range.offset}-${end}` : '*'}/${counted ? range.total : '*'}`;
  const headers = { 'content-range': contentRange };
  if (singleWanted(req)) {
    if (rows.length !== 1) {
      throw gatewayError(406, 'PGRST116', 'Cannot coerce the result to a single JSON object', `The result contains ${rows.length} rows`);
    }
    return { status, headers, body: req.method === 'HEAD' ? undefined : rows[0] };
  }
  return { status, headers, body: req.method === 'HEAD' ? undefined : rows };
}

function read(req: Incoming, table: string, query: Query, ctx: RestContext): Reply {
  const rows = sortRows(
    ctx.db.visible(table, ctx.caller).filter((row) => matches(row, query.filters)),
    query.order,
  );
  const offset = query.offset ?? 0;
  const page = rows.slice(offset, offset + Math.min(query.limit ?? MAX_ROWS, MAX_ROWS));
  return rowsReply(req, page.map((row) => project(row, query.select)), 200, { offset, total: rows.length });
}

function writtenReply(req: Incoming, rows: Row[], query: Query, status: number): Reply {
  if (preferences(req).get('return') !== 'representation') {
    return { status: req.method === 'POST' ? 201 : 204, headers: { 'content-range': `*/${preferences(req).has('count') ? rows.length : '*'}` } };
  }
  return rowsReply(req, rows.map((row) => project(row, query.select)), status, { offset: 0, total: rows.length });
}

function insert(req: Incoming, table: string, spec: TableSpec, query: Query, ctx: RestContext): Reply {
  const body = jsonBody(req);
  const inputs = (Array.isArray(body) ? body : [body]) as Row[];
  if (inputs.some((row) => !row || typeof row !== 'object')) throw gatewayError(400, 'PGRST102', 'Empty or invalid json');
  const prefer = preferences(req);
  const listed = req.url.searchParams.get('columns')?.split(',').map((name) => name.replace(/"/g, ''));
  const writer = { caller: ctx.caller, enforce: true };
  // A bulk insert sends NULL for a listed column a row leaves out, unless defaults are asked for.
  const complete = (row: Row): Row =>
    listed && prefer.get('missing') !== 'default' ? Object.fromEntries(listed.map((name) => [name, row[name] ?? null])) : row;
  const resolution = prefer.get('resolution');
  const conflictKey = req.url.searchParams.get('on_conflict')?.split(',') ?? spec.primaryKey;
  const written: Row[] = [];
  for (const input of inputs.map(complete)) {
    if (resolution) {
      const existing = ctx.db.rows(table).find((row) => conflictKey.every((name) => input[name] !== undefined && row[name] === input[name]));
      if (existing) {
        if (resolution === 'ignore-duplicates') continue;
        // The update of an upsert meets the update's rules: on the row as it is, then as it becomes.
        if (!ctx.db.visible(table, ctx.caller).includes(existing) || !spec.rules.update?.(existing, ctx.db.ruleContext(ctx.caller))) throw refused(table, ctx.caller);
        written.push(ctx.db.update(table, existing, input, writer));
        continue;
      }
    }
    written.push(ctx.db.insert(table, input, writer));
  }
  return writtenReply(req, written, query, 201);
}

function targets(req: Incoming, table: string, query: Query, ctx: RestContext, action: 'update' | 'delete'): Row[] {
  if (!hasRowFilter(req.url.searchParams)) {
    throw gatewayError(400, '21000', `${action.toUpperCase()} requires a WHERE clause`);
  }
  const rule = ctx.db.spec(table)!.rules[action];
  const rc = ctx.db.ruleContext(ctx.caller);
  return ctx.db.visible(table, ctx.caller).filter((row) => matches(row, query.filters) && rule !== undefined && rule(row, rc));
}

function update(req: Incoming, table: string, query: Query, ctx: RestContext): Reply {
  const patch = jsonBody(req) as Row;
  if (!patch || typeof patch !== 'object' || Array.isArray(patch)) throw gatewayError(400, 'PGRST102', 'Empty or invalid json');
  const rows = targets(req, table, query, ctx, 'update').map((row) => ctx.db.update(table, row, patch, { caller: ctx.caller, enforce: true }));
  return writtenReply(req, rows, query, 200);
}

function remove(req: Incoming, table: string, query: Query, ctx: RestContext): Reply {
  const rows = targets(req, table, query, ctx, 'delete').map((row) => ctx.db.delete(table, row));
  return writtenReply(req, rows, query, 200);
}

function callProcedure(req: Incoming, name: string, ctx: RestContext): Reply {
  const body = req.method === 'GET' ? Object.fromEntries(req.url.searchParams) : (jsonBody(req) ?? {});
  const args = body as Record<string, unknown>;
  const given = Object.keys(args).sort();
  const procedure = ctx.procedures.get(name);
  const fits =
    procedure &&
    procedure.args.every((arg) => arg in args) &&
    given.every((arg) => procedure.args.includes(arg) || procedure.optional?.includes(arg));
  if (!procedure || !fits) {
    const list = given.join(', ');
    throw gatewayError(
      404,
      'PGRST202',
      `Could not find the function public.${name}${list ? `(${list})` : ' without parameters'} in the schema cache`,
      `Searched for the function public.${name}${list ? ` with parameters ${list}` : ' without parameters'} or with a single unnamed json/jsonb parameter, but no matches were found in the schema cache.`,
    );
  }
  if (req.method !== 'POST' && req.method !== 'GET') throw new Misuse(`procedure ${name} called with ${req.method}`);
  const result = ctx.db.atomically(() => procedure.run(args, { db: ctx.db, caller: ctx.caller }));
  if (result === undefined) return { status: 204 };
  if (Array.isArray(result)) return rowsReply(req, result as Row[], 200, { offset: 0, total: result.length });
  return { status: 200, body: result };
}
