// The local trial's store: rows, accounts and sessions in SQLite (Node's own node:sqlite, in WAL
// mode with full syncs), and each stored object a file of its own beside it, written once. The
// stand-in keeps answering from memory; the store is its durable copy, told of every write
// before memory changes: a write it cannot keep throws, the request that made it fails, and
// memory stays as the store is. So a write costs what it changes, and whatever a request was
// answered for is on disk, whatever happens to the process after.
import { closeSync, constants, mkdirSync, openSync, readdirSync, readFileSync, renameSync, rmSync, statSync } from 'node:fs';
import { join } from 'node:path';
import type { DatabaseSync, StatementSync } from 'node:sqlite';
import { createHash, randomUUID } from 'node:crypto';
import type { AuthKeeper, Session, StoredUser } from './auth';
import type { Row, RowKeeper } from './db';
import { HttpError } from './errors';
import { DamagedState } from './keptState';
import { keptFileProblem } from './keptFiles';
import { syncFolder, TEMPORARY, writeDurably, writeDurablyAway } from './objectFiles';
import type { Standin, StandinState } from './server';
import { loadSqlite } from './sqlite';
import { storageError, type KeptObject, type ObjectKeeper, type StoredObject } from './storage';
import { heldObjects, OBJECTS_FOLDER, OLD_DATA_FILE, readOldData, SET_ASIDE_FOLDER, STORE_COMPANIONS, STORE_FILE, storeStanding } from './trialData';

/**
 * Grows when the store's tables change in a way older readers would misread. Layout 2 gave each
 * object its checksum: a reader of layout 1 would replace an object and leave the old one's.
 */
const LAYOUT = '2';

const TABLES = `
  CREATE TABLE IF NOT EXISTS meta (key TEXT PRIMARY KEY, value BLOB NOT NULL);
  CREATE TABLE IF NOT EXISTS rows (id INTEGER PRIMARY KEY, tbl TEXT NOT NULL, data TEXT NOT NULL);
  CREATE TABLE IF NOT EXISTS sequences (tbl TEXT PRIMARY KEY, last INTEGER NOT NULL);
  CREATE TABLE IF NOT EXISTS users (id TEXT PRIMARY KEY, data TEXT NOT NULL);
  CREATE TABLE IF NOT EXISTS sessions (id TEXT PRIMARY KEY, data TEXT NOT NULL);
  CREATE TABLE IF NOT EXISTS objects (
    bucket TEXT NOT NULL, path TEXT NOT NULL, file TEXT NOT NULL, size INTEGER NOT NULL,
    id TEXT NOT NULL, content_type TEXT NOT NULL, cache_control TEXT NOT NULL, created_at TEXT NOT NULL, updated_at TEXT NOT NULL,
    sha256 TEXT, PRIMARY KEY (bucket, path));
`;

export type StoreOpening =
  | {
      ok: true;
      store: TrialStore;
      /** What to start the stand-in with (none for a new trial). */
      state: StandinState | undefined;
      /** What the start found and did that its user should hear of, one line each. */
      notes: string[];
    }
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
    [SET_ASIDE_FOLDER, 'a folder'],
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
  // A store that is gone or empty while stored files remain is a damaged trial, not a new one.
  const orphaned = () => {
    const held = heldObjects(folder);
    return held === null ? null : `${STORE_FILE} ${storeStanding(folder)} while ${OBJECTS_FOLDER}/ holds ${held}`;
  };
  if (storeStanding(folder) !== 'holds no trial' && keptFileProblem(join(folder, OLD_DATA_FILE), 'a file', { absent: false }) !== null) {
    const reason = orphaned();
    if (reason) return { ok: false, reason };
  }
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
      const reason = carried ? null : orphaned();
      if (reason) throw new DamagedState(reason);
      return { ok: true, store: store.carrying(carried), state: carried ? readOldData(folder) : undefined, notes: [] };
    }
    if (layout.toString() === '1') store.addChecksums();
    else if (layout.toString() !== LAYOUT) throw new DamagedState(`${STORE_FILE} has layout ${layout.toString()}, not ${LAYOUT}, the one this stand-in reads`);
    const state = store.read();
    return { ok: true, store, state, notes: store.notes };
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
  /** The checksum of each staged file, until `keep` names it. */
  private readonly stagedSums = new Map<string, string>();
  /** What the start found and did that its user should hear of. */
  readonly notes: string[] = [];

  constructor(
    private readonly db: DatabaseSync,
    private readonly folder: string,
  ) {
    this.objectsFolder = join(folder, OBJECTS_FOLDER);
  }

  /**
   * Takes a store of layout 1 to layout 2, in one transaction: objects gain a checksum column.
   * Files stored before carry none; they are read as before, their size checked.
   */
  addChecksums(): void {
    this.transaction(() => {
      const columns = this.db.prepare('PRAGMA table_info(objects)').all() as { name: string }[];
      if (!columns.some((column) => column.name === 'sha256')) this.db.exec('ALTER TABLE objects ADD COLUMN sha256 TEXT');
      this.setMeta('layout', Buffer.from(LAYOUT));
    });
  }

  /** Why the object's file cannot be read as kept, or null. */
  private fileProblem(row: ObjectRow): string | null {
    const where = join(this.objectsFolder, row.file);
    const problem = keptFileProblem(where, 'a file', { absent: false });
    if (problem) return problem;
    const size = statSync(where).size;
    return size === Number(row.size) ? null : `holds ${size} bytes, not the ${row.size} kept`;
  }

  /**
   * Files of the objects folder that no kept object names: a temporary one is a write cut short
   * and goes; any other is set aside in a folder of its own, never deleted, and said so.
   */
  private setAside(named: ReadonlySet<string>): void {
    const strays = readdirSync(this.objectsFolder).filter((name) => !named.has(name));
    for (const name of strays.filter((name) => name.endsWith(TEMPORARY))) rmSync(join(this.objectsFolder, name), { force: true });
    const kept = strays.filter((name) => !name.endsWith(TEMPORARY));
    if (kept.length === 0) return;
    const aside = join(this.folder, SET_ASIDE_FOLDER);
    mkdirSync(aside, { recursive: true, mode: 0o700 });
    for (const name of kept) renameSync(join(this.objectsFolder, name), join(aside, name));
    syncFolder(aside);
    syncFolder(this.objectsFolder);
    this.notes.push(`${kept.length} file(s) in ${OBJECTS_FOLDER}/ that no kept row names were set aside in ${aside}`);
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
    const damaged: string[] = [];
    for (const row of this.sql('SELECT * FROM objects').all() as unknown as ObjectRow[]) {
      named.add(row.file);
      // A file lost or damaged refuses itself when read: the rest of the trial starts.
      const problem = this.fileProblem(row);
      if (problem) damaged.push(`${OBJECTS_FOLDER}/${row.file} (${row.bucket}/${row.path}) ${problem}`);
      this.kept.push([row.bucket, row.path, this.fileObject(row, problem)]);
    }
    if (damaged.length > 0) {
      this.notes.push(`${damaged.length} stored file(s) cannot be read and are refused when asked for, the rest of the trial starts: ${damaged[0]}${damaged.length > 1 ? `, and ${damaged.length - 1} more` : ''}`);
    }
    this.setAside(named);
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
    this.keeping(() => this.transaction(() => {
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
    }));
    standin.db.keeper = this;
    standin.auth.keeper = this;
    standin.storage.keeper = this;
  }

  together<T>(work: () => T): T {
    if (this.db.isTransaction) return work();
    this.keeping(() => this.db.exec('BEGIN IMMEDIATE'));
    let result: T;
    try {
      result = work();
    } catch (error) {
      if (this.db.isTransaction) this.db.exec('ROLLBACK');
      throw error;
    }
    try {
      this.keeping(() => this.db.exec('COMMIT'));
    } catch (error) {
      if (this.db.isTransaction) this.db.exec('ROLLBACK');
      throw error;
    }
    return result;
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
      // The checksum is worked out off the event loop too, while the bytes are written.
      const [, sum] = await Promise.all([writeDurablyAway(this.objectsFolder, file, bytes), crypto.subtle.digest('SHA-256', bytes as Uint8Array<ArrayBuffer>)]);
      this.stagedSums.set(file, Buffer.from(sum).toString('hex'));
    } catch (error) {
      try {
        rmSync(join(this.objectsFolder, file), { force: true });
      } catch {
        // The folder itself is unfit: nothing was written into it.
      }
      throw notKept(error);
    }
    return file;
  }

  unstage(file: string): void {
    this.stagedSums.delete(file);
    rmSync(join(this.objectsFolder, file), { force: true });
  }

  /** Writes the bytes to a new file of their own, durably (unless they were staged), then the row naming it. */
  keep(bucket: string, path: string, object: KeptObject, staged: string | null = null): StoredObject {
    const file = staged ?? randomUUID();
    const { bytes, ...rest } = object;
    const sha256 = (staged === null ? undefined : this.stagedSums.get(staged)) ?? checksum(bytes);
    if (staged !== null) this.stagedSums.delete(staged);
    const row: ObjectRow = { bucket, path, file, size: bytes.length, id: rest.id, content_type: rest.contentType, cache_control: rest.cacheControl, created_at: rest.created_at, updated_at: rest.updated_at, sha256 };
    this.keeping(() => {
      if (staged === null) writeDurably(this.objectsFolder, file, bytes);
      try {
        this.sql(
          `INSERT INTO objects (bucket, path, file, size, id, content_type, cache_control, created_at, updated_at, sha256) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)
           ON CONFLICT (bucket, path) DO UPDATE SET file = excluded.file, size = excluded.size, id = excluded.id, content_type = excluded.content_type,
             cache_control = excluded.cache_control, created_at = excluded.created_at, updated_at = excluded.updated_at, sha256 = excluded.sha256`,
        ).run(bucket, path, file, row.size, row.id, row.content_type, row.cache_control, row.created_at, row.updated_at, sha256);
      } catch (error) {
        this.unstage(file);
        throw error;
      }
    });
    return this.fileObject(row);
  }

  /** Removes the object's row, then its file (a file left by a crash in between is set aside at the next start). */
  forget(bucket: string, path: string, object: StoredObject): void {
    const file = this.files.get(object);
    if (file === undefined) return;
    this.keeping(() => this.sql('DELETE FROM objects WHERE bucket = ? AND path = ? AND file = ?').run(bucket, path, file));
    try {
      rmSync(join(this.objectsFolder, file), { force: true });
    } catch {
      // The row is gone, so the write stands; the next start sets the file aside.
    }
  }

  /** The object of a kept row, whose read checks the file's bytes against what was kept (and refuses a file found unfit at the start). */
  private fileObject(row: ObjectRow, problem: string | null = null): StoredObject {
    const where = join(this.objectsFolder, row.file);
    const refusal = (why: string) =>
      storageError('500', 'DamagedObject', `The local trial cannot read the stored file ${row.bucket}/${row.path}: ${OBJECTS_FOLDER}/${row.file} ${why}`);
    const read = (): Buffer => {
      if (problem) throw refusal(problem);
      let bytes: Buffer;
      try {
        bytes = readFileSync(where);
      } catch (error) {
        throw refusal((error as NodeJS.ErrnoException).code === 'ENOENT' ? 'is missing' : `cannot be read: ${(error as Error).message}`);
      }
      if (bytes.length !== Number(row.size)) throw refusal(`holds ${bytes.length} bytes, not the ${row.size} kept`);
      // Files kept before objects had checksums carry none: their size is all there is to check.
      if (row.sha256 !== null && checksum(bytes) !== row.sha256) throw refusal('holds other bytes than were kept (its checksum differs)');
      return bytes;
    };
    const object: StoredObject = {
      id: row.id,
      size: Number(row.size),
      contentType: row.content_type,
      cacheControl: row.cache_control,
      created_at: row.created_at,
      updated_at: row.updated_at,
      read,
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
  /** Hex SHA-256 of the file's bytes; null for files kept before objects had one. */
  sha256: string | null;
}

function checksum(bytes: Uint8Array): string {
  return createHash('sha256').update(bytes).digest('hex');
}

function userOf(data: string): StoredUser {
  const user = JSON.parse(data) as StoredUser & { passwordHash: string; salt: string };
  return { ...user, passwordHash: Buffer.from(user.passwordHash, 'base64'), salt: Buffer.from(user.salt, 'base64') };
}
