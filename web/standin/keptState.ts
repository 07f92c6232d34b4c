// The stand-in's state as the text of the trial's data file, and back. Bytes (password hashes,
// the signing key, stored objects) travel as base64; reading checks every part's shape and
// names the first one that is wrong, so a damaged file is refused rather than half loaded.
import type { Session, StoredUser } from './auth';
import type { Row } from './db';
import type { StandinState } from './server';
import type { KeptObject } from './storage';

/** Grows when the file's layout changes in a way older readers would misread. */
const FORMAT_VERSION = 1;

export class DamagedState extends Error {}

export function stateText(state: StandinState): string {
  const b64 = (bytes: Buffer) => bytes.toString('base64');
  return JSON.stringify({
    version: FORMAT_VERSION,
    db: state.db,
    auth: {
      signingKey: b64(state.auth.signingKey),
      users: state.auth.users.map((user) => ({ ...user, passwordHash: b64(user.passwordHash), salt: b64(user.salt) })),
      sessions: state.auth.sessions,
    },
    storage: Object.fromEntries(
      Object.entries(state.storage).map(([bucket, objects]) => [
        bucket,
        Object.fromEntries(Object.entries(objects).map(([path, object]) => [path, { ...object, bytes: b64(object.bytes) }])),
      ]),
    ),
  });
}

/** The state a file's text holds; throws `DamagedState` naming what is wrong. */
export function parseState(text: string): StandinState {
  let json: unknown;
  try {
    json = JSON.parse(text);
  } catch (error) {
    throw new DamagedState(`not valid JSON: ${(error as Error).message}`);
  }
  const top = record(json, 'the file');
  if (top.version !== FORMAT_VERSION) throw new DamagedState(`layout ${JSON.stringify(top.version)} is not ${FORMAT_VERSION}, the one this stand-in reads`);
  const db = record(top.db, 'db');
  const auth = record(top.auth, 'auth');
  return {
    db: {
      rows: mapOf(db.rows, 'db.rows', (rows, where) => list(rows, where).map((row, i) => record(row, `${where}[${i}]`) as Row)),
      sequences: mapOf(db.sequences, 'db.sequences', (last, where) => integer(last, where)),
    },
    auth: {
      signingKey: bytes(auth.signingKey, 'auth.signingKey'),
      users: list(auth.users, 'auth.users').map((user, i) => storedUser(user, `auth.users[${i}]`)),
      sessions: list(auth.sessions, 'auth.sessions').map((session, i) => storedSession(session, `auth.sessions[${i}]`)),
    },
    storage: mapOf(top.storage, 'storage', (objects, bucket) => mapOf(objects, bucket, (object, where) => keptObject(object, where))),
  };
}

function storedUser(value: unknown, where: string): StoredUser {
  const user = record(value, where);
  const last = user.last_sign_in_at;
  if (typeof user.confirmed !== 'boolean') throw new DamagedState(`${where}.confirmed is not true or false`);
  return {
    id: text(user.id, `${where}.id`),
    email: text(user.email, `${where}.email`),
    passwordHash: bytes(user.passwordHash, `${where}.passwordHash`),
    salt: bytes(user.salt, `${where}.salt`),
    app_metadata: record(user.app_metadata, `${where}.app_metadata`),
    user_metadata: record(user.user_metadata, `${where}.user_metadata`),
    confirmed: user.confirmed,
    created_at: text(user.created_at, `${where}.created_at`),
    last_sign_in_at: last === null ? null : text(last, `${where}.last_sign_in_at`),
  };
}

function storedSession(value: unknown, where: string): Session {
  const session = record(value, where);
  return { id: text(session.id, `${where}.id`), userId: text(session.userId, `${where}.userId`), refreshHash: text(session.refreshHash, `${where}.refreshHash`) };
}

function keptObject(value: unknown, where: string): KeptObject {
  const object = record(value, where);
  return {
    id: text(object.id, `${where}.id`),
    bytes: bytes(object.bytes, `${where}.bytes`),
    contentType: text(object.contentType, `${where}.contentType`),
    cacheControl: text(object.cacheControl, `${where}.cacheControl`),
    created_at: text(object.created_at, `${where}.created_at`),
    updated_at: text(object.updated_at, `${where}.updated_at`),
  };
}

function record(value: unknown, where: string): Record<string, unknown> {
  if (value === null || typeof value !== 'object' || Array.isArray(value)) throw new DamagedState(`${where} is not an object`);
  return value as Record<string, unknown>;
}

function list(value: unknown, where: string): unknown[] {
  if (!Array.isArray(value)) throw new DamagedState(`${where} is not a list`);
  return value;
}

function mapOf<T>(value: unknown, where: string, item: (value: unknown, where: string) => T): Record<string, T> {
  return Object.fromEntries(Object.entries(record(value, where)).map(([key, v]) => [key, item(v, `${where}.${key}`)]));
}

function text(value: unknown, where: string): string {
  if (typeof value !== 'string') throw new DamagedState(`${where} is not a text`);
  return value;
}

function integer(value: unknown, where: string): number {
  if (!Number.isSafeInteger(value)) throw new DamagedState(`${where} is not a whole number`);
  return value as number;
}

function bytes(value: unknown, where: string): Buffer {
  // Node's decoder skips what is not base64 without a word; a damaged text must not pass.
  if (typeof value !== 'string' || !/^[A-Za-z0-9+/]*={0,2}$/.test(value) || value.length % 4 !== 0) throw new DamagedState(`${where} is not base64`);
  return Buffer.from(value, 'base64');
}
