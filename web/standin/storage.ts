// Object storage as the backend's storage service answers it: upload (with or without
// overwrite), download, one-level listing, removal of many paths, copy, under the bucket's
// rules, with a switchable refusal that answers as row-level security does.
import { randomUUID } from 'node:crypto';
import type { Database } from './db';
import { HttpError, Misuse } from './errors';
import { jsonBody, type Incoming, type Reply } from './http';
import type { Caller } from './tables';

export const MAX_LIST_LIMIT = 1000;
export const MAX_REMOVE_PATHS = 100;
/** The bucket's limit on one object's size. */
export const MAX_OBJECT_BYTES = 50 * 1024 * 1024;

const PUBLIC_READ = /^object\/public\/([^/]+)\/(.+)$/;

/** A GET or HEAD of object/public/<bucket>/<path>: the one kind of call that needs no key. */
export function isPublicRead(method: string, path: string): boolean {
  return (method === 'GET' || method === 'HEAD') && PUBLIC_READ.test(path);
}

/** An object with its bytes, as a kept state and seeding carry it. */
export interface KeptObject {
  id: string;
  bytes: Buffer;
  contentType: string;
  cacheControl: string;
  created_at: string;
  updated_at: string;
}

/** An object as the service holds it: its bytes are read when asked for (the trial keeps them in files of their own). */
export interface StoredObject extends Omit<KeptObject, 'bytes'> {
  size: number;
  read(): Buffer;
}

/** Each bucket's objects by path. */
export type StorageState = Record<string, Record<string, KeptObject>>;

/**
 * Where objects are kept: it keeps an object for good before the service stores it (a failure
 * throws, and the service then stores nothing), and forgets one the service removed. An upload's
 * bytes are staged first, written away without holding up other requests; `keep` then names them.
 */
export interface ObjectKeeper {
  /** Answers the handle of the staged bytes, or null when there is nothing to stage. */
  stage(bytes: Buffer): Promise<string | null>;
  /** Drops staged bytes that were not kept after all. */
  unstage(staged: string): void;
  keep(bucket: string, path: string, object: KeptObject, staged?: string | null): StoredObject;
  forget(bucket: string, path: string, object: StoredObject): void;
}

/** Objects held in memory only (the stand-in of tests). */
export const IN_MEMORY: ObjectKeeper = {
  stage: () => Promise.resolve(null),
  unstage: () => {},
  keep: (_bucket, _path, object) => {
    const { bytes, ...rest } = object;
    return { ...rest, size: bytes.length, read: () => bytes };
  },
  forget: () => {},
};

export type StorageOperation = 'upload' | 'download' | 'list' | 'remove' | 'copy';

/** Which object paths a caller may touch in a bucket. */
type BucketRule = (path: string, caller: Caller, db: Database) => boolean;

/**
 * Files of `job-artifacts` live under the id of a job, version or task row: they belong to the
 * owner of that row.
 */
const jobFolderRule: BucketRule = (path, caller, db) =>
  caller.userId !== null && db.find('jobs', 'id', path.split('/')[0])?.owner_id === caller.userId;

export function storageError(statusCode: string, error: string, message: string): HttpError {
  // The storage service answers 400 and carries the meaningful status as text.
  return new HttpError(400, { statusCode, error, message });
}

/** The longest object name the storage takes, in UTF-8 bytes (its object store's own limit). */
export const MAX_KEY_BYTES = 1024;

/** Refuses, as the storage does, a name with a control character (NUL among them), a ".." part or past the length limit. */
function checkKey(key: string): string {
  const bad = /[\u0000-\u001f\u007f]/.test(key) || key.split('/').includes('..') || Buffer.byteLength(key, 'utf8') > MAX_KEY_BYTES;
  if (bad) throw storageError('400', 'InvalidKey', `Invalid key: ${key.slice(0, 200)}`);
  return key;
}

const OBJECT = /^object\/(?:authenticated\/)?([^/]+)\/(.+)$/;
const objectKey = (encoded: string) => checkKey(encoded.split('/').map(decodeURIComponent).join('/'));

/** A POST or PUT of object/<bucket>/<name>: an upload, whose body may be as large as an object. */
export function isUpload(method: string, path: string): boolean {
  return (method === 'POST' || method === 'PUT') && OBJECT.test(path) && !path.startsWith('object/list/');
}

/** The bucket and object name of an upload, or null. */
function uploadTarget(method: string, path: string): { bucket: string; key: string } | null {
  const m = isUpload(method, path) ? OBJECT.exec(path) : null;
  return m ? { bucket: m[1]!, key: objectKey(m[2]!) } : null;
}

const notFound = () => storageError('404', 'not_found', 'Object not found');
const rlsRefusal = () => storageError('403', 'Unauthorized', 'new row violates row-level security policy');

export class StorageService {
  private readonly buckets = new Map<string, { rule: BucketRule; objects: Map<string, StoredObject> }>();
  /** Operations refused as row-level security would, while set (tests switch it). */
  refuse: { operations: readonly StorageOperation[]; prefix?: string } | null = null;

  /** Buckets anyone may read through their public address; clients write none of them. */
  private readonly publicBuckets = new Set(['app-updates']);

  /** Set once by the trial, whose objects outlive it. */
  keeper: ObjectKeeper = IN_MEMORY;

  constructor(private readonly db: Database) {
    this.buckets.set('job-artifacts', { rule: jobFolderRule, objects: new Map() });
    // The update manifests and bundles, published by the maker (tests put them).
    this.buckets.set('app-updates', { rule: () => false, objects: new Map() });
    // A job's files go with its row, however the row went: no later row finds them in its folder.
    db.onChange((change) => {
      if (change.table === 'jobs' && change.type === 'DELETE') this.dropJobFiles(new Set([String(change.old!.id)]));
    });
  }

  /**
   * Removes the files of `job-artifacts` whose folder names one of the jobs. One that cannot be
   * removed now stays, its job gone: `dropFilesOfGoneJobs` takes it at the next start.
   */
  private dropJobFiles(jobs: ReadonlySet<string>): number {
    let dropped = 0;
    for (const path of [...this.bucket('job-artifacts').objects.keys()]) {
      if (!jobs.has(path.split('/')[0]!)) continue;
      try {
        this.discard('job-artifacts', path);
        dropped++;
      } catch {
        // Left for the next start.
      }
    }
    return dropped;
  }

  /** Removes the files of jobs whose rows are gone (left by a removal that failed); answers how many. */
  dropFilesOfGoneJobs(): number {
    const jobs = new Set(this.db.rows('jobs').map((row) => row.id));
    const gone = new Set<string>();
    for (const path of this.bucket('job-artifacts').objects.keys()) {
      const folder = path.split('/')[0]!;
      if (!jobs.has(folder)) gone.add(folder);
    }
    return gone.size === 0 ? 0 : this.dropJobFiles(gone);
  }

  /**
   * GET or HEAD of object/public/<bucket>/<path>, which needs no key and no session; undefined
   * for every other request.
   */
  publicRead(req: Incoming, path: string): Reply | undefined {
    const m = PUBLIC_READ.exec(path);
    if (!m || !isPublicRead(req.method, path)) return undefined;
    const bucket = m[1]!;
    if (!this.publicBuckets.has(bucket)) throw storageError('404', 'Bucket not found', 'Bucket not found');
    const object = this.bucket(bucket).objects.get(m[2]!.split('/').map(decodeURIComponent).join('/'));
    if (!object) throw notFound();
    return {
      status: 200,
      headers: { 'content-type': object.contentType, 'content-length': String(object.size), 'cache-control': object.cacheControl },
      body: object.read(),
    };
  }

  /** Stores an object directly (seeding, the simulated worker). */
  put(bucket: string, path: string, bytes: Buffer | string, contentType = 'application/octet-stream'): void {
    const now = this.db.clock.now();
    this.store(bucket, path, { id: randomUUID(), bytes: Buffer.from(bytes), contentType, cacheControl: 'max-age=3600', created_at: now, updated_at: now });
  }

  /** Every object with its bytes (reads every kept file: for tests and small states). */
  state(): StorageState {
    return Object.fromEntries([...this.buckets].map(([name, { objects }]) => [name, Object.fromEntries([...objects].map(([path, object]) => [path, keptOf(object)]))]));
  }

  /** Replaces the objects of every bucket with kept ones; buckets this service no longer has are dropped. */
  restore(state: StorageState): void {
    for (const [name, { objects }] of this.buckets) {
      for (const path of [...objects.keys()]) this.discard(name, path);
      for (const [path, object] of Object.entries(state[name] ?? {})) this.store(name, path, { ...object, bytes: Buffer.from(object.bytes) });
    }
  }

  /** Takes an object that is already kept (the trial's start), without keeping it again. */
  adopt(bucket: string, path: string, object: StoredObject): void {
    this.bucket(bucket).objects.set(path, object);
  }

  /** Every bucket's objects by path (the live entries). */
  objects(): [bucket: string, path: string, object: StoredObject][] {
    return [...this.buckets].flatMap(([name, { objects }]) => [...objects].map(([path, object]): [string, string, StoredObject] => [name, path, object]));
  }

  /** Removes one object directly (tests that lose a file behind the program's back). */
  drop(bucket: string, path: string): void {
    this.discard(bucket, path);
  }

  /** Removes every object of a bucket (tests that publish afresh). */
  clear(bucket: string): void {
    for (const path of [...this.bucket(bucket).objects.keys()]) this.discard(bucket, path);
  }

  has(bucket: string, path: string): boolean {
    return this.buckets.get(bucket)?.objects.has(path) ?? false;
  }

  /** The stored object's bytes, or undefined. */
  get(bucket: string, path: string): Buffer | undefined {
    return this.buckets.get(bucket)?.objects.get(path)?.read();
  }

  /** The object's bytes when the bucket's rules let the caller read them; undefined otherwise. */
  readAs(caller: Caller, bucket: string, path: string): Buffer | undefined {
    const known = this.buckets.get(bucket);
    return known?.rule(path, caller, this.db) ? known.objects.get(path)?.read() : undefined;
  }

  /** Keeps, then stores, an object under its path, in place of one there. */
  private store(bucket: string, path: string, object: KeptObject, staged: string | null = null): StoredObject {
    const objects = this.bucket(bucket).objects;
    const replaced = objects.get(path);
    const stored = this.keeper.keep(bucket, path, object, staged);
    objects.set(path, stored);
    if (replaced) this.keeper.forget(bucket, path, replaced);
    return stored;
  }

  private discard(bucket: string, path: string): void {
    const objects = this.bucket(bucket).objects;
    const object = objects.get(path);
    if (!object) return;
    this.keeper.forget(bucket, path, object);
    objects.delete(path);
  }

  paths(bucket: string): string[] {
    return [...this.bucket(bucket).objects.keys()].sort();
  }

  /**
   * Refuses an upload the caller may not make before its body is read, so that a caller who may
   * not write sends nothing that is held. (The tests' switched refusal still comes after the body, as it did.)
   */
  admitUpload(method: string, path: string, caller: Caller): void {
    const target = uploadTarget(method, path);
    if (target && !this.bucket(target.bucket).rule(target.key, caller, this.db)) throw rlsRefusal();
  }

  async handle(req: Incoming, path: string, caller: Caller): Promise<Reply> {
    let m: RegExpExecArray | null;
    if (req.method === 'POST' && (m = /^object\/list\/([^/]+)$/.exec(path))) return this.list(req, m[1]!, caller);
    if (req.method === 'POST' && path === 'object/copy') return this.copy(req, caller);
    if (req.method === 'DELETE' && (m = /^object\/([^/]+)$/.exec(path))) return this.remove(req, m[1]!, caller);
    const upload = uploadTarget(req.method, path);
    if (upload) return this.upload(req, upload.bucket, upload.key, caller);
    if (req.method === 'GET' && (m = OBJECT.exec(path))) return this.download(m[1]!, objectKey(m[2]!), caller);
    throw storageError('404', 'not_found', `stand-in: no storage route ${req.method} /${path}`);
  }

  private bucket(name: string) {
    const bucket = this.buckets.get(name);
    if (!bucket) throw storageError('404', 'Bucket not found', 'Bucket not found');
    return bucket;
  }

  private allow(operation: StorageOperation, bucket: string, path: string, caller: Caller): void {
    const refusal = this.refuse;
    if (refusal && refusal.operations.includes(operation) && path.startsWith(refusal.prefix ?? '')) throw rlsRefusal();
    if (!this.bucket(bucket).rule(path, caller, this.db)) throw rlsRefusal();
  }

  private async upload(req: Incoming, bucket: string, path: string, caller: Caller): Promise<Reply> {
    this.allow('upload', bucket, path, caller);
    const objects = this.bucket(bucket).objects;
    const overwrite = req.method === 'PUT' || req.headers['x-upsert'] === 'true';
    const fits = () => {
      const existing = objects.get(path);
      if (existing && !overwrite) throw storageError('409', 'Duplicate', 'The resource already exists');
      if (!existing && req.method === 'PUT') throw notFound();
      return existing;
    };
    fits();
    const { bytes, contentType, cacheControl } = await uploadedFile(req);
    const staged = await this.keeper.stage(bytes);
    let existing: StoredObject | undefined;
    try {
      // Asked again: another upload may have stored the path meanwhile.
      existing = fits();
    } catch (error) {
      if (staged !== null) this.keeper.unstage(staged);
      throw error;
    }
    const now = this.db.clock.now();
    const object = this.store(bucket, path, { id: existing?.id ?? randomUUID(), bytes, contentType, cacheControl, created_at: existing?.created_at ?? now, updated_at: now }, staged);
    return { status: 200, body: { Id: object.id, Key: `${bucket}/${path}` } };
  }

  private download(bucket: string, path: string, caller: Caller): Reply {
    this.allow('download', bucket, path, caller);
    const object = this.bucket(bucket).objects.get(path);
    if (!object) throw notFound();
    return { status: 200, headers: { 'content-type': object.contentType }, body: object.read() };
  }

  private list(req: Incoming, bucket: string, caller: Caller): Reply {
    const { prefix = '', limit = 100, offset = 0, search = '' } = (jsonBody(req) ?? {}) as { prefix?: string; limit?: number; offset?: number; search?: string };
    if (limit > MAX_LIST_LIMIT) throw new Misuse(`a storage list asks for ${limit} entries; the service answers at most ${MAX_LIST_LIMIT}`);
    const folder = prefix.replace(/\/+$/, '');
    const lead = folder ? `${folder}/` : '';
    const entries = new Map<string, Record<string, unknown>>();
    for (const [path, object] of this.bucket(bucket).objects) {
      if (!path.startsWith(lead) || !this.bucket(bucket).rule(path, caller, this.db)) continue;
      if (this.refuse?.operations.includes('list') && path.startsWith(this.refuse.prefix ?? '')) continue;
      const rest = path.slice(lead.length);
      const slash = rest.indexOf('/');
      const name = slash < 0 ? rest : rest.slice(0, slash);
      if (!name.startsWith(search)) continue;
      if (slash >= 0) entries.set(name, { name, id: null, updated_at: null, created_at: null, last_accessed_at: null, metadata: null });
      else entries.set(name, { name, id: object.id, updated_at: object.updated_at, created_at: object.created_at, last_accessed_at: object.updated_at, metadata: metadataOf(object) });
    }
    const sorted = [...entries.values()].sort((a, b) => (String(a.name) < String(b.name) ? -1 : 1));
    return { status: 200, body: sorted.slice(offset, offset + limit) };
  }

  private remove(req: Incoming, bucket: string, caller: Caller): Reply {
    const { prefixes = [] } = (jsonBody(req) ?? {}) as { prefixes?: string[] };
    if (prefixes.length > MAX_REMOVE_PATHS) throw new Misuse(`a storage remove names ${prefixes.length} paths; the program sends at most ${MAX_REMOVE_PATHS} at a time`);
    const objects = this.bucket(bucket).objects;
    const removed: Record<string, unknown>[] = [];
    for (const path of prefixes) {
      const object = objects.get(path);
      if (!object) continue;
      // Row-level security hides what it refuses: a refused object is simply not removed.
      try {
        this.allow('remove', bucket, path, caller);
      } catch {
        continue;
      }
      this.discard(bucket, path);
      removed.push({ name: path, bucket_id: bucket, id: object.id, created_at: object.created_at, updated_at: object.updated_at, metadata: metadataOf(object) });
    }
    return { status: 200, body: removed };
  }

  private async copy(req: Incoming, caller: Caller): Promise<Reply> {
    const { bucketId, sourceKey, destinationKey, destinationBucket } = (jsonBody(req) ?? {}) as Record<string, string | undefined>;
    checkKey(String(sourceKey));
    checkKey(String(destinationKey));
    const from = this.bucket(String(bucketId));
    const toName = destinationBucket ?? String(bucketId);
    const to = this.bucket(toName);
    this.allow('copy', String(bucketId), String(sourceKey), caller);
    this.allow('copy', toName, String(destinationKey), caller);
    const source = from.objects.get(String(sourceKey));
    if (!source) throw notFound();
    const taken = () => {
      if (to.objects.has(String(destinationKey))) throw storageError('409', 'Duplicate', 'The resource already exists');
    };
    taken();
    // A copy is as large as an upload (a revision copies every input of its task): its bytes are
    // written as an upload's are, while other requests go on.
    const kept = keptOf(source);
    const staged = await this.keeper.stage(kept.bytes);
    try {
      // Asked again: another copy or upload may have stored the path meanwhile.
      taken();
    } catch (error) {
      if (staged !== null) this.keeper.unstage(staged);
      throw error;
    }
    const now = this.db.clock.now();
    this.store(toName, String(destinationKey), { ...kept, id: randomUUID(), created_at: now, updated_at: now }, staged);
    return { status: 200, body: { Key: `${toName}/${destinationKey}` } };
  }
}

function keptOf(object: StoredObject): KeptObject {
  const { size: _size, read, ...rest } = object;
  // A copy: the kept state is the caller's to change.
  return { ...rest, bytes: Buffer.from(read()) };
}

function metadataOf(object: StoredObject) {
  return {
    eTag: `"${object.id.replace(/-/g, '')}"`,
    size: object.size,
    mimetype: object.contentType,
    cacheControl: object.cacheControl,
    lastModified: object.updated_at,
    contentLength: object.size,
    httpStatusCode: 200,
  };
}

/** The file of an upload: a multipart form (a Blob or File was sent) or the raw body. */
async function uploadedFile(req: Incoming): Promise<{ bytes: Buffer; contentType: string; cacheControl: string }> {
  const type = req.headers['content-type'] ?? '';
  if (type.startsWith('multipart/form-data')) {
    const form = await new Request('http://127.0.0.1/', { method: 'POST', headers: { 'content-type': type }, body: new Uint8Array(req.body) }).formData();
    const file = [...form.values()].find((value): value is File => typeof value !== 'string');
    if (!file) throw storageError('400', 'Invalid request', 'No file in the upload');
    const cacheControl = form.get('cacheControl');
    return { bytes: Buffer.from(await file.arrayBuffer()), contentType: file.type || 'application/octet-stream', cacheControl: `max-age=${cacheControl ?? 3600}` };
  }
  return { bytes: req.body, contentType: type || 'application/octet-stream', cacheControl: req.headers['cache-control'] ?? 'max-age=3600' };
}
