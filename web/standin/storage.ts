// Object storage as the backend's storage service answers it: upload (with or without
// overwrite), download, one-level listing, removal of many paths, copy, under the bucket's
// rules, with a switchable refusal that answers as row-level security does.
import { randomUUID } from 'node:crypto';
import type { Database } from './db';
import { HttpError, Misuse } from './errors';
import { jsonBody, type Incoming, type Reply } from './http';
import type { Caller } from './schema';

export const MAX_LIST_LIMIT = 1000;
export const MAX_REMOVE_PATHS = 100;
/** The bucket's limit on one object's size. */
export const MAX_OBJECT_BYTES = 50 * 1024 * 1024;

const PUBLIC_READ = /^object\/public\/([^/]+)\/(.+)$/;

/** A GET or HEAD of object/public/<bucket>/<path>: the one kind of call that needs no key. */
export function isPublicRead(method: string, path: string): boolean {
  return (method === 'GET' || method === 'HEAD') && PUBLIC_READ.test(path);
}

export interface StoredObject {
  id: string;
  bytes: Buffer;
  contentType: string;
  cacheControl: string;
  created_at: string;
  updated_at: string;
}

/** Each bucket's objects by path. */
export type StorageState = Record<string, Record<string, StoredObject>>;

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

const notFound = () => storageError('404', 'not_found', 'Object not found');
const rlsRefusal = () => storageError('403', 'Unauthorized', 'new row violates row-level security policy');

export class StorageService {
  private readonly buckets = new Map<string, { rule: BucketRule; objects: Map<string, StoredObject> }>();
  /** Operations refused as row-level security would, while set (tests switch it). */
  refuse: { operations: readonly StorageOperation[]; prefix?: string } | null = null;

  /** Buckets anyone may read through their public address; clients write none of them. */
  private readonly publicBuckets = new Set(['app-updates']);

  constructor(private readonly db: Database) {
    this.buckets.set('job-artifacts', { rule: jobFolderRule, objects: new Map() });
    // The update manifests and bundles, published by the maker (tests put them).
    this.buckets.set('app-updates', { rule: () => false, objects: new Map() });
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
      headers: { 'content-type': object.contentType, 'content-length': String(object.bytes.length), 'cache-control': object.cacheControl },
      body: object.bytes,
    };
  }

  /** Stores an object directly (seeding, the simulated worker). */
  put(bucket: string, path: string, bytes: Buffer | string, contentType = 'application/octet-stream'): void {
    const now = this.db.clock.now();
    this.bucket(bucket).objects.set(path, { id: randomUUID(), bytes: Buffer.from(bytes), contentType, cacheControl: 'max-age=3600', created_at: now, updated_at: now });
  }

  state(): StorageState {
    return Object.fromEntries([...this.buckets].map(([name, { objects }]) => [name, Object.fromEntries([...objects].map(([path, object]) => [path, copied(object)]))]));
  }

  /** Replaces the objects of every bucket with kept ones; buckets this service no longer has are dropped. */
  restore(state: StorageState): void {
    for (const [name, { objects }] of this.buckets) {
      objects.clear();
      for (const [path, object] of Object.entries(state[name] ?? {})) objects.set(path, copied(object));
    }
  }

  /** Removes one object directly (tests that lose a file behind the program's back). */
  drop(bucket: string, path: string): void {
    this.bucket(bucket).objects.delete(path);
  }

  /** Removes every object of a bucket (tests that publish afresh). */
  clear(bucket: string): void {
    this.bucket(bucket).objects.clear();
  }

  /** The stored object's bytes, or undefined. */
  get(bucket: string, path: string): Buffer | undefined {
    return this.buckets.get(bucket)?.objects.get(path)?.bytes;
  }

  paths(bucket: string): string[] {
    return [...this.bucket(bucket).objects.keys()].sort();
  }

  async handle(req: Incoming, path: string, caller: Caller): Promise<Reply> {
    let m: RegExpExecArray | null;
    if (req.method === 'POST' && (m = /^object\/list\/([^/]+)$/.exec(path))) return this.list(req, m[1]!, caller);
    if (req.method === 'POST' && path === 'object/copy') return this.copy(req, caller);
    if (req.method === 'DELETE' && (m = /^object\/([^/]+)$/.exec(path))) return this.remove(req, m[1]!, caller);
    if ((m = /^object\/(?:authenticated\/)?([^/]+)\/(.+)$/.exec(path))) {
      const bucket = m[1]!;
      const key = checkKey(m[2]!.split('/').map(decodeURIComponent).join('/'));
      if (req.method === 'GET') return this.download(bucket, key, caller);
      if (req.method === 'POST' || req.method === 'PUT') return this.upload(req, bucket, key, caller);
    }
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
    const existing = objects.get(path);
    if (existing && !overwrite) throw storageError('409', 'Duplicate', 'The resource already exists');
    if (!existing && req.method === 'PUT') throw notFound();
    const { bytes, contentType, cacheControl } = await uploadedFile(req);
    const now = this.db.clock.now();
    const object: StoredObject = { id: existing?.id ?? randomUUID(), bytes, contentType, cacheControl, created_at: existing?.created_at ?? now, updated_at: now };
    objects.set(path, object);
    return { status: 200, body: { Id: object.id, Key: `${bucket}/${path}` } };
  }

  private download(bucket: string, path: string, caller: Caller): Reply {
    this.allow('download', bucket, path, caller);
    const object = this.bucket(bucket).objects.get(path);
    if (!object) throw notFound();
    return { status: 200, headers: { 'content-type': object.contentType }, body: object.bytes };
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
      objects.delete(path);
      removed.push({ name: path, bucket_id: bucket, id: object.id, created_at: object.created_at, updated_at: object.updated_at, metadata: metadataOf(object) });
    }
    return { status: 200, body: removed };
  }

  private copy(req: Incoming, caller: Caller): Reply {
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
    if (to.objects.has(String(destinationKey))) throw storageError('409', 'Duplicate', 'The resource already exists');
    const now = this.db.clock.now();
    to.objects.set(String(destinationKey), { ...source, id: randomUUID(), bytes: Buffer.from(source.bytes), created_at: now, updated_at: now });
    return { status: 200, body: { Key: `${toName}/${destinationKey}` } };
  }
}

// structuredClone would turn the bytes into a plain Uint8Array, which answers as JSON.
const copied = (object: StoredObject): StoredObject => ({ ...object, bytes: Buffer.from(object.bytes) });

function metadataOf(object: StoredObject) {
  return {
    eTag: `"${object.id.replace(/-/g, '')}"`,
    size: object.bytes.length,
    mimetype: object.contentType,
    cacheControl: object.cacheControl,
    lastModified: object.updated_at,
    contentLength: object.bytes.length,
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
