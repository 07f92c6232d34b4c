// What a table of the stand-in is made of: its rows, its columns and their types, the callers its
// rules judge, and what its triggers may do with the other rows.

export type Row = Record<string, unknown>;

export type ColumnType = 'uuid' | 'text' | 'int' | 'bigint' | 'bool' | 'jsonb' | 'timestamptz' | 'text[]';

export interface Caller {
  /** The signed-in user's id, or null for a visitor with only the publishable key. */
  userId: string | null;
  admin: boolean;
}

/** What a rule may look at besides the row: other tables, read without rules. */
export interface RuleContext {
  caller: Caller;
  find(table: string, column: string, value: unknown): Row | undefined;
  rows(table: string): readonly Row[];
}

export type Rule = (row: Row, ctx: RuleContext) => boolean;

export interface ColumnSpec {
  type: ColumnType;
  /** The value a new row gets when the insert leaves the column out. */
  default?: (ctx: RuleContext) => unknown;
  /** The values the column accepts (an enum type). */
  values?: readonly string[];
  /** Numbered by the table's own sequence when left out. */
  identity?: boolean;
}

/** What a table's triggers may do with the database's rows: read them and change one. */
export interface TableWriter {
  rows(table: string): readonly Row[];
  find(table: string, column: string, value: unknown): Row | undefined;
  update(table: string, stored: Row, patch: Row): Row;
}

export interface TableSpec {
  columns: Record<string, ColumnSpec>;
  primaryKey: string[];
  /** Further unique keys (Postgres counts rows with a null in the key as distinct). */
  unique?: string[][];
  /** Columns that name a row of another table whose deletion deletes this row too. */
  cascadeFrom?: { column: string; table: string }[];
  /**
   * Columns that only the backend writes (its procedures, its worker, its defaults): a caller's
   * insert leaves them out (or gives the value the backend would), a caller's update leaves them
   * as they are. A row's own id is among them where the program never chooses it.
   */
  backendColumns?: readonly string[];
  /** Columns a caller sets when it inserts the row and never changes after. */
  fixedColumns?: readonly string[];
  /**
   * Row rules per operation; a missing rule refuses. Insert and update rules judge the row as it
   * would be stored, so a link to another row is checked again on every update.
   */
  rules: { select?: Rule; insert?: Rule; update?: Rule; delete?: Rule };
  /**
   * What the table's triggers and partial indexes do to a row a caller inserts, once the row
   * rules let it in: complete it (with `db` writing other rows), or refuse it by throwing.
   * Seeds are rows as the backend already holds them and pass untouched.
   */
  beforeInsert?: (row: Row, db: TableWriter) => void;
  /** Columns the database sets on a user's write, whatever the write sent (a trigger's work). */
  fill?: (row: Row, previous: Row | null, ctx: RuleContext, now: string) => void;
}
