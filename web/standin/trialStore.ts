// The local trial's store: rows, accounts and sessions in SQLite (Node's own node:sqlite, in WAL
// mode with full syncs), and each stored object a file of its own beside it, written once. The
// stand-in keeps answering from memory; the store is its durable copy, told of every write
// before memory changes: a write it cannot keep throws, the request that made it fails, and
// memory stays as the store is. So a write costs what it changes, and whatever a request was
// answered for is on disk, whatever happens to the process after.
import { closeSync, constants, mkdirSync, openSync, readdirSync, readFileSync, rmSync, statSync } from 'node:fs';
import { join } from 'node:path';
import type { DatabaseSync, StatementSync } from 'node:sqlite';
import { randomUUID } from 'node:crypto';
import type { AuthKeeper, Session, StoredUser } from './auth';
import type { Row, RowKeeper } from './db';
import { HttpError } from './errors';
import { DamagedState } from './keptState';
import { keptFileProblem } from './keptFiles';
import { writeDurably, writeDurablyAway } from './objectFiles';
import type { Standin, StandinState } from './server';
import { loadSqlite } from './sqlite';
import type { KeptObject, ObjectKeeper, StoredObject } from './storage';
import { OBJECTS_FOLDER, OLD_DATA_FILE, readOldData, STORE_COMPANIONS, STORE_FILE } from './trialData';

/** Grows when the store's tables change in a way older readers would misread. */
const LAYOUT = '1';

const TABLES = `
  CREATE TABLE IF NOT EXISTS meta (key TEXT PRIMARY KEY, value BLOB NOT NULL);
  CREATE TABLE IF NOT EXISTS rows (id INTEGER PRIMARY KEY, tbl TEXT NOT NULL, data TEXT NOT NULL);
  CREATE TABLE IF NOT EXISTS sequences (tbl TEXT PRIMARY KEY, last INTEGER NOT NULL);
  CREATE TABLE IF NOT EXISTS users (id TEXT PRIMARY KEY, data TEXT NOT NULL);
  CREATE TABLE IF NOT EXISTS sessions (id TEXT PRIMARY KEY, data TEXT NOT NULL);
  CREATE TABLE IF NOT EXISTS objects (
    bucket TEXT NOT NULL, path TEXT NOT NULL, file TEXT NOT NULL, size INTEGER NOT NULL,
    id TEXT NOT NULL, content_type TEXT NOT NULL, cache_control TEXT NOT NULL, created_at TEXT NOT NULL, updated_at TEXT NOT NULL,
    PRIMARY KEY (bucket, path));
`;

export type StoreOpening =
  | { ok: true; store: TrialStore; /** What to start the stand-in with (none for a new trial). */ state: StandinState | undefined }
  | { ok: false; reason: string };

/** The failure of a write the store could not keep, as the request that made it answers. */
function notKept(error: unknown): HttpError {
  const message = `the local trial could not keep this change: ${error instanceof Error ? error.message : String(error)}`;
  return new HttpError(500, { code: 'XX000', details: null, hint: null, message, statusCode: '500', error: 'InternalError' });
}

/** The first of the kept entries that is unfit, as one line naming it. */
function unfitEntry(folder: string): string | null {
  const entries: [string, 'a file' | 'a folder'][] = [
    [STORE_FILE, 'a file'],
    ...STORE_COMPANIONS.map((name): [string, 'a file'] => [name, 'a file']),
    [OLD_DATA_FILE, 'a file'],
    [OBJECTS_FOLDER, 'a folder'],
  ];
  for (const [name, expected] of entries) {
    const problem = keptFileProblem(join(folder, name), expected);
    if (problem) return `${name} ${problem}`;
  }
  return null;
}

/** Opens (making it when new) the store in the trial's folder, and reads what it keeps; an old data file is carried over into a new store. */
export function openTrialStore(folder: string): StoreOpening {
  try {
    mkdirSync(join(folder, OBJECTS_FOLDER), { recursive: true, mode: 0o700 });
  } catch (error) {
    const unfit = unfitEntry(folder);
    return { ok: false, reason: unfit ?? (error as Error).message };
  }
  const unfit = unfitEntry(folder);
  if (unfit) return { ok: false, reason: unfit };
  let db: DatabaseSync;
  try {
    // Made readable by its user only before SQLite opens it; its journal files take its mode.
    closeSync(openSync(join(folder, STORE_FILE), constants.O_RDWR | constants.O_CREAT | constants.O_NOFOLLOW, 0o600));
    db = new (loadSqlite().DatabaseSync)(join(folder, STORE_FILE));
    db.exec('PRAGMA journal_mode = WAL; PRAGMA synchronous = FULL; PRAGMA busy_timeout = 1000;');
    db.exec(TABLES);
  } catch (error) {
    return { ok: false, reason: `${STORE_FILE}: ${(error as Error).message}` };
  }
  const store = new TrialStore(db, folder);
  try {
    const layout = store.meta('layout');
    if (layout === undefined) {
      const carried = keptFileProblem(join(folder, OLD_DATA_FILE), 'a file', { absent: false }) === null;
      return { ok: true, store: store.carrying(carried), state: carried ? readOldData(folder) : undefined };
    }
    if (layout.toString() !== LAYOUT) throw new DamagedState(`${STORE_FILE} has layout ${layout.toString()}, not ${LAYOUT}, the one this stand-in reads`);
    return { ok: true, store, state: store.read() };
  } catch (error) {
    store.close();
    if (error instanceof DamagedState) return { ok: false, reason: error.message };
    return { ok: false, reason: `${STORE_FILE}: ${(error as Error).message}` };
  }
}

export class TrialStore implements RowKeeper, AuthKeeper, ObjectKeeper {
  /** The store's id of each live row (rows are found by identity: keys may change). */
  private readonly rowIds = new WeakMap<Row, number | bigint>();
  /** The file each kept object's bytes are in. */
  private readonly files = new WeakMap<StoredObject, string>();
  private readonly objectsFolder: string;
  private carried = false;
  /** The objects read at start, until the stand-in takes them. */
  private kept: [bucket: string, path: string, object: StoredObject][] = [];
  private readonly statements = new Map<string, StatementSync>();

  constructor(
    private readonly db: DatabaseSync,
    folder: string,
  ) {
    this.objectsFolder = join(folder, OBJECTS_FOLDER);
  }

  close(): void {
    if (this.db.isOpen) this.db.close();
  }

  /** Marks a new store that takes over the old data file's state. */
  carrying(carried: boolean): this {
    this.carried = carried;
    return this;
  }

  meta(key: string): Buffer | undefined {
    const row = this.sql('SELECT value FROM meta WHERE key = ?').get(key) as { value: Uint8Array | string } | undefined;
    return row ? Buffer.from(row.value) : undefined;
  }

  /** The kept state, its objects as files of their own (each checked, none read). */
  read(): StandinState {
    const rows: Record<string, Row[]> = {};
    for (const { tbl, data } of this.sql('SELECT tbl, data FROM rows ORDER BY id').all() as { tbl: string; data: string }[]) (rows[tbl] ??= []).push(JSON.parse(data) as Row);
    const sequences = Object.fromEntries((this.sql('SELECT tbl, last FROM sequences').all() as { tbl: string; last: number }[]).map(({ tbl, last }) => [tbl, last]));
    const users = (this.sql('SELECT data FROM users').all() as { data: string }[]).map(({ data }) => userOf(data));
    const sessions = (this.sql('SELECT data FROM sessions').all() as { data: string }[]).map(({ data }) => JSON.parse(data) as Session);
    const signingKey = this.meta('signing_key');
    if (!signingKey) throw new DamagedState(`${STORE_FILE} holds no signing key`);
    const named = new Set<string>();
    for (const row of this.sql('SELECT * FROM objects').all() as unknown as ObjectRow[]) {
      const problem = keptFileProblem(join(this.objectsFolder, row.file), 'a file', { absent: false });
      if (problem) throw new DamagedState(`${OBJECTS_FOLDER}/${row.file} (${row.bucket}/${row.path}) ${problem}`);
      const size = statSync(join(this.objectsFolder, row.file)).size;
      if (size !== Number(row.size)) throw new DamagedState(`${OBJECTS_FOLDER}/${row.file} (${row.bucket}/${row.path}) holds ${size} bytes, not the ${row.size} kept`);
      named.add(row.file);
      this.kept.push([row.bucket, row.path, this.fileObject(row)]);
    }
    // A write cut short by a crash left a file no row names (or a temporary one): never acknowledged.
    for (const name of readdirSync(this.objectsFolder)) if (!named.has(name)) rmSync(join(this.objectsFolder, name), { force: true });
    return { db: { rows, sequences }, auth: { signingKey, users, sessions }, storage: {} };
  }

  /**
   * Writes the stand-in's state afresh as it starts (its rows as the tables completed them, and
   * a carried-over file's objects), in one transaction; from then on every write is kept as it
   * comes.
   */
  attach(standin: Standin): void {
    for (const [bucket, path, object] of this.kept) standin.storage.adopt(bucket, path, object);
    this.kept = [];
    this.transaction(() => {
      for (const table of ['rows', 'sequences', 'users', 'sessions']) this.db.exec(`DELETE FROM ${table}`);
      for (const table of Object.keys(standin.db.schema)) for (const row of standin.db.rows(table)) this.insertRow(table, row);
      for (const [table, last] of Object.entries(standin.db.lastIds())) this.keepSequence(table, last);
      const auth = standin.auth.state();
      for (const user of auth.users) this.user(user);
      for (const session of auth.sessions) this.session(session);
      this.setMeta('signing_key', auth.signingKey);
      if (this.carried) {
        for (const [bucket, path, object] of standin.storage.objects()) standin.storage.adopt(bucket, path, this.keep(bucket, path, { ...object, bytes: object.read() }));
      }
      this.setMeta('layout', Buffer.from(LAYOUT));
    });
    standin.db.keeper = this;
    standin.auth.keeper = this;
    standin.storage.keeper = this;
  }

  inserted(table: string, row: Row, lastId: number | undefined): void {
    this.keeping(() => {
      // One transaction: a row and the number it took are kept together or not at all.
      this.transaction(() => {
        this.insertRow(table, row);
        if (lastId !== undefined) this.keepSequence(table, lastId);
      });
    });
  }

  insertedMany(table: string, rows: readonly Row[], lastId: number | undefined): void {
    this.keeping(() => {
      // One transaction, one sync: the rows and the last number they took are kept together or not at all.
      this.transaction(() => {
        for (const row of rows) this.insertRow(table, row);
        if (lastId !== undefined) this.keepSequence(table, lastId);
      });
    });
  }

  updated(table: string, stored: Row, next: Row): void {
    this.keeping(() => this.sql('UPDATE rows SET data = ? WHERE id = ?').run(JSON.stringify(next), this.idOf(table, stored)));
  }

  deleted(table: string, stored: Row): void {
    this.keeping(() => this.sql('DELETE FROM rows WHERE id = ?').run(this.idOf(table, stored)));
  }

  user(user: StoredUser): void {
    const data = JSON.stringify({ ...user, passwordHash: user.passwordHash.toString('base64'), salt: user.salt.toString('base64') });
    this.keeping(() => this.sql('INSERT INTO users (id, data) VALUES (?, ?) ON CONFLICT (id) DO UPDATE SET data = excluded.data').run(user.id, data));
  }

  session(session: Session): void {
    this.keeping(() => this.sql('INSERT INTO sessions (id, data) VALUES (?, ?) ON CONFLICT (id) DO UPDATE SET data = excluded.data').run(session.id, JSON.stringify(session)));
  }

  sessionEnded(id: string): void {
    this.keeping(() => this.sql('DELETE FROM sessions WHERE id = ?').run(id));
  }

  /** Writes the bytes to a new file of their own, durably, off the event loop; `keep` names it. */
  async stage(bytes: Buffer): Promise<string> {
    const file = randomUUID();
    try {
      await writeDurablyAway(this.objectsFolder, file, bytes);
    } catch (error) {
      throw notKept(error);
    }
    return file;
  }

  unstage(file: string): void {
    rmSync(join(this.objectsFolder, file), { force: true });
  }

  /** Writes the bytes to a new file of their own, durably (unless they were staged), then the row naming it. */
  keep(bucket: string, path: string, object: KeptObject, staged: string | null = null): StoredObject {
    const file = staged ?? randomUUID();
    const { bytes, ...rest } = object;
    const row: ObjectRow = { bucket, path, file, size: bytes.length, id: rest.id, content_type: rest.contentType, cache_control: rest.cacheControl, created_at: rest.created_at, updated_at: rest.updated_at };
    this.keeping(() => {
      if (staged === null) writeDurably(this.objectsFolder, file, bytes);
      try {
        this.sql(
          `INSERT INTO objects (bucket, path, file, size, id, content_type, cache_control, created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)
           ON CONFLICT (bucket, path) DO UPDATE SET file = excluded.file, size = excluded.size, id = excluded.id, content_type = excluded.content_type,
             cache_control = excluded.cache_control, created_at = excluded.created_at, updated_at = excluded.updated_at`,
        ).run(bucket, path, file, row.size, row.id, row.content_type, row.cache_control, row.created_at, row.updated_at);
      } catch (error) {
        this.unstage(file);
        throw error;
      }
    });
    return this.fileObject(row);
  }

  /** Removes the object's row, then its file (a file left by a crash in between is removed at the next start). */
  forget(bucket: string, path: string, object: StoredObject): void {
    const file = this.files.get(object);
    if (file === undefined) return;
    this.keeping(() => this.sql('DELETE FROM objects WHERE bucket = ? AND path = ? AND file = ?').run(bucket, path, file));
    rmSync(join(this.objectsFolder, file), { force: true });
  }

  private fileObject(row: ObjectRow): StoredObject {
    const where = join(this.objectsFolder, row.file);
    const object: StoredObject = {
      id: row.id,
      size: Number(row.size),
      contentType: row.content_type,
      cacheControl: row.cache_control,
      created_at: row.created_at,
      updated_at: row.updated_at,
      read: () => readFileSync(where),
    };
    this.files.set(object, row.file);
    return object;
  }

  private insertRow(table: string, row: Row): void {
    const { lastInsertRowid } = this.sql('INSERT INTO rows (tbl, data) VALUES (?, ?)').run(table, JSON.stringify(row));
    this.rowIds.set(row, lastInsertRowid);
  }

  private idOf(table: string, row: Row): number | bigint {
    const id = this.rowIds.get(row);
    if (id === undefined) throw new Error(`a row of ${table} that the store never kept`);
    return id;
  }

  private keepSequence(table: string, last: number): void {
    this.sql('INSERT INTO sequences (tbl, last) VALUES (?, ?) ON CONFLICT (tbl) DO UPDATE SET last = excluded.last').run(table, last);
  }

  private setMeta(key: string, value: Buffer): void {
    this.sql('INSERT INTO meta (key, value) VALUES (?, ?) ON CONFLICT (key) DO UPDATE SET value = excluded.value').run(key, value);
  }

  /** Runs a write; one that fails answers as a failed request. */
  private keeping(write: () => void): void {
    try {
      write();
    } catch (error) {
      throw notKept(error);
    }
  }

  /** Runs the work in one transaction (or in the one already open). */
  private transaction(work: () => void): void {
    if (this.db.isTransaction) return work();
    this.db.exec('BEGIN IMMEDIATE');
    try {
      work();
      this.db.exec('COMMIT');
    } catch (error) {
      if (this.db.isTransaction) this.db.exec('ROLLBACK');
      throw error;
    }
  }

  private sql(text: string): StatementSync {
    let statement = this.statements.get(text);
    if (!statement) this.statements.set(text, (statement = this.db.prepare(text)));
    return statement;
  }
}

interface ObjectRow {
  bucket: string;
  path: string;
  file: string;
  size: number | bigint;
  id: string;
  content_type: string;
  cache_control: string;
  created_at: string;
  updated_at: string;
}

function userOf(data: string): StoredUser {
  const user = JSON.parse(data) as StoredUser & { passwordHash: string; salt: string };
  return { ...user, passwordHash: Buffer.from(user.passwordHash, 'base64'), salt: Buffer.from(user.salt, 'base64') };
}
