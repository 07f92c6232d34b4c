// The rows of the stand-in, in memory, with the database's own rules: column types, defaults,
// keys, write stamps, row rules for callers from outside, and a change for every write.
import { Clock } from './clock';
import { gatewayError } from './errors';
import { SCHEMA, stampedColumns } from './schema';
import type { Caller, Row, RuleContext, TableSpec } from './tables';
import { storedValue } from './values';

export type { Row };

export interface Change {
  table: string;
  type: 'INSERT' | 'UPDATE' | 'DELETE';
  record: Row | null;
  old: Row | null;
  at: string;
}

/** Who writes: a caller from outside (rules apply), or the stand-in itself (seeding, procedures, the worker). */
export type Writer = { caller: Caller; enforce: boolean };

/** Every table's rows and the last number each identity sequence gave, as plain data. */
export interface DatabaseState {
  rows: Record<string, Row[]>;
  sequences: Record<string, number>;
}

/**
 * Where rows are kept: told of every write before the rows change, it keeps the write for good
 * or throws, and the rows then stay as they were.
 */
export interface RowKeeper {
  inserted(table: string, row: Row, lastId: number | undefined): void;
  /** Rows of one table written together: kept all at once, or none of them. */
  insertedMany(table: string, rows: readonly Row[], lastId: number | undefined): void;
  /** `stored` is the row as it is, `next` as it becomes. */
  updated(table: string, stored: Row, next: Row): void;
  deleted(table: string, stored: Row): void;
  /** Runs the work's writes as one: kept all together, or none of them (the work's error is passed on). */
  together<T>(work: () => T): T;
}

export const SERVICE: Writer = { caller: { userId: null, admin: true }, enforce: false };

export class Database {
  readonly clock = new Clock();
  private readonly tables = new Map<string, Row[]>();
  private readonly sequences = new Map<string, number>();
  /** Each table's primary key, then its unique keys, in the order a clash is reported. */
  private readonly keys = new Map<string, KeyIndex[]>();
  private readonly listeners = new Set<(change: Change) => void>();
  /** Set by the trial, whose rows outlive it; null keeps them in memory only. */
  keeper: RowKeeper | null = null;
  /** While writes run as one: how to take each back, and the changes they made, told once all are kept. */
  private pending: { undo: (() => void)[]; changes: Change[] } | null = null;

  constructor(readonly schema: Record<string, TableSpec> = SCHEMA) {
    for (const [name, spec] of Object.entries(schema)) {
      this.tables.set(name, []);
      this.keys.set(name, [spec.primaryKey, ...(spec.unique ?? [])].map((columns) => new KeyIndex(columns)));
    }
  }

  spec(table: string): TableSpec | undefined {
    return this.schema[table];
  }

  /** The stored rows of a table (live objects: copy before handing them out). */
  rows(table: string): readonly Row[] {
    const rows = this.tables.get(table);
    if (!rows) throw new Error(`stand-in: no table ${table}`);
    return rows;
  }

  find(table: string, column: string, value: unknown): Row | undefined {
    return this.rows(table).find((row) => row[column] === value);
  }

  ruleContext(caller: Caller): RuleContext {
    return { caller, find: (table, column, value) => this.find(table, column, value), rows: (table) => this.rows(table) };
  }

  /** Rows the caller may see. */
  visible(table: string, caller: Caller, enforce = true): Row[] {
    const rule = this.schema[table]?.rules.select;
    const ctx = this.ruleContext(caller);
    return this.rows(table).filter((row) => !enforce || (rule !== undefined && rule(row, ctx)));
  }

  /** The last number each identity sequence gave. */
  lastIds(): Record<string, number> {
    return Object.fromEntries(this.sequences);
  }

  state(): DatabaseState {
    return { rows: Object.fromEntries([...this.tables].map(([name, rows]) => [name, structuredClone(rows)])), sequences: this.lastIds() };
  }

  /**
   * Replaces every table's rows with kept ones, checked and completed as inserts are: a column
   * the rows lack takes its default, and tables and columns this schema no longer has are
   * dropped. Sequences never go back, so numbers of deleted rows are not given again.
   */
  restore(state: DatabaseState): void {
    for (const rows of this.tables.values()) rows.length = 0;
    for (const indexes of this.keys.values()) for (const index of indexes) index.clear();
    this.sequences.clear();
    for (const [table, rows] of Object.entries(state.rows)) {
      const spec = this.schema[table];
      if (!spec) continue;
      for (const row of rows) this.insert(table, Object.fromEntries(Object.entries(row).filter(([name]) => name in spec.columns)));
    }
    for (const [table, last] of Object.entries(state.sequences)) this.sequences.set(table, Math.max(this.sequences.get(table) ?? 0, last));
  }

  /**
   * Runs the writes of one request as the database runs one statement: all of them kept, or,
   * when one fails, none (the store and memory as they were, and no change told).
   */
  atomically<T>(work: () => T): T {
    if (this.pending) return work();
    const pending: { undo: (() => void)[]; changes: Change[] } = { undo: [], changes: [] };
    this.pending = pending;
    let result: T;
    try {
      result = this.keeper ? this.keeper.together(work) : work();
    } catch (error) {
      this.pending = null;
      for (const undo of pending.undo.reverse()) undo();
      throw error;
    }
    this.pending = null;
    for (const change of pending.changes) this.emit(change);
    return result;
  }

  /** How to take back a change made beside the tables (an account, a session), should the request's writes not all be kept. */
  undoing(undo: () => void): void {
    this.pending?.undo.push(undo);
  }

  onChange(listener: (change: Change) => void): () => void {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  }

  /** Inserts one row; a seeding write may give its own stamps. */
  insert(table: string, input: Row, writer: Writer = SERVICE): Row {
    const spec = this.specOf(table);
    const { row, now } = this.newRow(table, spec, input, writer);
    this.checkUnique(table, row, null);
    if (writer.enforce) spec.beforeInsert?.(row, this);
    const record = structuredClone(row);
    this.keeper?.inserted(table, row, this.sequences.get(table));
    this.tables.get(table)!.push(row);
    this.index(table, row);
    this.pending?.undo.push(() => this.takeOut(table, row));
    this.emit({ table, type: 'INSERT', record, old: null, at: now });
    return structuredClone(record);
  }

  /**
   * Inserts rows of one table as the stand-in itself writes them (no rules, no hooks), checked
   * as `insert` checks each, against the table and each other; they are kept in one write, so
   * a failure anywhere leaves the table, and the store, as they were.
   */
  insertMany(table: string, inputs: readonly Row[]): Row[] {
    const spec = this.specOf(table);
    const made: { row: Row; now: string }[] = [];
    try {
      for (const input of inputs) {
        const entry = this.newRow(table, spec, input, SERVICE);
        this.checkUnique(table, entry.row, null);
        // Indexed at once, so a later row of the batch that repeats a key clashes with it.
        this.index(table, entry.row);
        made.push(entry);
      }
      this.keeper?.insertedMany(
        table,
        made.map(({ row }) => row),
        this.sequences.get(table),
      );
    } catch (error) {
      for (const { row } of made) this.unindex(table, row);
      throw error;
    }
    const rows = this.tables.get(table)!;
    for (const { row } of made) rows.push(row);
    this.pending?.undo.push(() => {
      for (const { row } of made) this.takeOut(table, row);
    });
    for (const { row, now } of made) this.emit({ table, type: 'INSERT', record: structuredClone(row), old: null, at: now });
    return made.map(({ row }) => structuredClone(row));
  }

  /** Takes a row the table holds out of it again (a write taken back). */
  private takeOut(table: string, row: Row): void {
    const rows = this.tables.get(table)!;
    const at = rows.indexOf(row);
    if (at >= 0) rows.splice(at, 1);
    this.unindex(table, row);
  }

  /** A new row from a write's input: defaults, identities and stamps given, checked but for its keys. */
  private newRow(table: string, spec: TableSpec, input: Row, writer: Writer): { row: Row; now: string } {
    this.checkColumns(table, spec, input);
    const ctx = this.ruleContext(writer.caller);
    const now = this.clock.now();
    const row: Row = {};
    for (const [name, column] of Object.entries(spec.columns)) {
      if (name in input && input[name] !== undefined) row[name] = storedValue(table, name, column, input[name]);
      else if (column.identity) row[name] = this.nextId(table);
      else if (column.default) row[name] = storedValue(table, name, column, column.default(ctx));
      else row[name] = null;
    }
    for (const name of stampedColumns(spec, true)) {
      if (writer.enforce || row[name] === null) row[name] = now;
    }
    checkRequired(table, spec, row);
    for (const [name, column] of Object.entries(spec.columns)) {
      if (column.identity && typeof row[name] === 'number') this.sequences.set(table, Math.max(this.sequences.get(table) ?? 0, row[name]));
    }
    if (writer.enforce) {
      for (const name of spec.backendColumns ?? []) {
        const column = spec.columns[name]!;
        if (input[name] !== undefined && !sameValue(row[name], column.default ? storedValue(table, name, column, column.default(ctx)) : null)) throw notTheCallers(table, name, writer.caller);
      }
    }
    if (writer.enforce) spec.fill?.(row, null, ctx, now);
    if (writer.enforce && !spec.rules.insert?.(row, ctx)) throw refused(table, writer.caller);
    return { row, now };
  }

  /** Changes a stored row (found through `rows` or `visible`); `updated_at` grows. */
  update(table: string, stored: Row, patch: Row, writer: Writer = SERVICE): Row {
    const spec = this.specOf(table);
    this.checkColumns(table, spec, patch);
    const now = this.clock.now();
    const next: Row = { ...stored };
    for (const [name, value] of Object.entries(patch)) {
      if (value !== undefined) next[name] = storedValue(table, name, spec.columns[name]!, value);
    }
    for (const name of stampedColumns(spec, false)) {
      if (writer.enforce || !('updated_at' in patch)) next[name] = now;
    }
    if (writer.enforce) {
      for (const name of [...(spec.backendColumns ?? []), ...(spec.fixedColumns ?? [])]) {
        if (name in patch && !sameValue(next[name], stored[name])) throw notTheCallers(table, name, writer.caller);
      }
    }
    checkRequired(table, spec, next);
    if (writer.enforce) spec.fill?.(next, stored, this.ruleContext(writer.caller), now);
    if (writer.enforce && !spec.rules.update?.(next, this.ruleContext(writer.caller))) throw refused(table, writer.caller);
    this.checkUnique(table, next, stored);
    // Copied before the write is kept: nothing after it may fail.
    const old = structuredClone(stored);
    const record = structuredClone(next);
    this.keeper?.updated(table, stored, next);
    // Only a row the table holds has its place in the keys (a copy changed here changes nothing stored).
    const held = this.keys.get(table)![0]!.holder(stored) === stored;
    const place = (values: Row) => {
      if (held) this.unindex(table, stored);
      Object.assign(stored, values);
      if (held) this.index(table, stored);
    };
    const before = { ...stored };
    place(next);
    this.pending?.undo.push(() => place(before));
    this.emit({ table, type: 'UPDATE', record, old, at: now });
    return structuredClone(record);
  }

  /** Deletes a stored row, and the rows that cascade from it (children first). */
  delete(table: string, stored: Row): Row {
    for (const [child, spec] of Object.entries(this.schema)) {
      for (const key of spec.cascadeFrom ?? []) {
        if (key.table !== table) continue;
        for (const row of this.rows(child).filter((r) => r !== stored && r[key.column] === stored.id)) this.delete(child, row);
      }
    }
    const rows = this.tables.get(table)!;
    const index = rows.indexOf(stored);
    const old = structuredClone(stored);
    if (index >= 0) {
      this.keeper?.deleted(table, stored);
      rows.splice(index, 1);
      this.unindex(table, stored);
      this.pending?.undo.push(() => {
        rows.splice(index, 0, stored);
        this.index(table, stored);
      });
    }
    this.emit({ table, type: 'DELETE', record: null, old, at: this.clock.now() });
    return structuredClone(old);
  }

  private specOf(table: string): TableSpec {
    const spec = this.schema[table];
    if (!spec) throw new Error(`stand-in: no table ${table}`);
    return spec;
  }

  private nextId(table: string): number {
    const next = (this.sequences.get(table) ?? 0) + 1;
    this.sequences.set(table, next);
    return next;
  }

  private checkColumns(table: string, spec: TableSpec, input: Row): void {
    for (const name of Object.keys(input)) {
      if (!(name in spec.columns)) {
        throw gatewayError(400, 'PGRST204', `Could not find the '${name}' column of '${table}' in the schema cache`);
      }
    }
  }

  /** A stored row takes its place in its table's keys (rows with a null in a key stay out of that key's). */
  private index(table: string, row: Row): void {
    for (const index of this.keys.get(table)!) index.add(row);
  }

  private unindex(table: string, row: Row): void {
    for (const index of this.keys.get(table)!) index.remove(row);
  }

  private checkUnique(table: string, row: Row, self: Row | null): void {
    for (const [i, index] of this.keys.get(table)!.entries()) {
      const key = index.columns;
      const clash = index.holder(row);
      if (clash !== undefined && clash !== self) {
        const constraint = i === 0 ? `${table}_pkey` : `${table}_${key.join('_')}_key`;
        throw gatewayError(409, '23505', `duplicate key value violates unique constraint "${constraint}"`, `Key (${key.join(', ')})=(${key.map((name) => String(row[name])).join(', ')}) already exists.`);
      }
    }
  }

  private emit(change: Change): void {
    if (this.pending) this.pending.changes.push(change);
    else for (const listener of this.listeners) listener(change);
  }
}

/** Refuses a row that leaves out a column it must have, on every write, as the start's restore would. */
function checkRequired(table: string, spec: TableSpec, row: Row): void {
  for (const [name, column] of Object.entries(spec.columns)) {
    if (row[name] === null && !column.default && !stampedColumns(spec, true).includes(name)) {
      throw gatewayError(400, '23502', `null value in column "${name}" of relation "${table}" violates not-null constraint`);
    }
  }
}

/** Two stored values alike (JSON values compared by their content). */
function sameValue(a: unknown, b: unknown): boolean {
  return a === b || JSON.stringify(a) === JSON.stringify(b);
}

/** The refusal of a caller's write to a column only the backend writes, or one fixed once the row was made. */
function notTheCallers(table: string, column: string, caller: Caller) {
  return gatewayError(caller.userId ? 403 : 401, '42501', `permission denied for column "${column}" of relation "${table}"`);
}

/**
 * The rows of one table by their values of one key, so a write finds a clash without a scan.
 * Values are told apart as the key's comparison does (===), a level of maps for each column;
 * a null in any column matches nothing, as in the database's unique keys.
 */
class KeyIndex {
  private readonly root = new Map<unknown, unknown>();

  constructor(readonly columns: readonly string[]) {}

  /** The stored row with the row's values of the key, if any. */
  holder(row: Row): Row | undefined {
    if (this.columns.some((name) => row[name] === null)) return undefined;
    let level: unknown = this.root;
    for (const name of this.columns) {
      level = (level as Map<unknown, unknown>).get(row[name]);
      if (level === undefined) return undefined;
    }
    return level as Row;
  }

  add(row: Row): void {
    if (this.columns.some((name) => row[name] === null)) return;
    let level = this.root;
    for (const name of this.columns.slice(0, -1)) {
      let next = level.get(row[name]) as Map<unknown, unknown> | undefined;
      if (!next) level.set(row[name], (next = new Map()));
      level = next;
    }
    level.set(row[this.columns.at(-1)!], row);
  }

  /** Takes the row out under its present values, if it is the one held there. */
  remove(row: Row): void {
    if (this.holder(row) !== row) return;
    const levels: Map<unknown, unknown>[] = [this.root];
    for (const name of this.columns.slice(0, -1)) levels.push(levels.at(-1)!.get(row[name]) as Map<unknown, unknown>);
    for (let i = this.columns.length - 1; i >= 0; i--) {
      levels[i]!.delete(row[this.columns[i]!]);
      if (levels[i]!.size > 0) break;
    }
  }

  clear(): void {
    this.root.clear();
  }
}

/** The refusal of a row rule, with the status the gateway gives visitors and users. */
export function refused(table: string, caller: Caller) {
  return gatewayError(caller.userId ? 403 : 401, '42501', `new row violates row-level security policy for table "${table}"`);
}
