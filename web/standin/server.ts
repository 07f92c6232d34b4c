// The stand-in of the hosted backend: one loopback HTTP server for the REST gateway, auth and
// storage, with the change feeds on its WebSocket path; a request log and faults for tests.
import { createServer, type IncomingMessage, type ServerResponse } from 'node:http';
import type { AddressInfo } from 'node:net';
import { STANDIN_PUBLISHABLE_KEY } from '../build-settings';
import { AuthService, bearer, type AuthState, type NewUser } from './auth';
import { Database, type DatabaseState, type Row } from './db';
import { HttpError, Misuse } from './errors';
import { Faults, type Area } from './faults';
import { BodyTooLarge, BodyTooSlow, readBody, type BodyFloor, type Incoming, type Reply } from './http';
import { PROCEDURES } from './procedures';
import type { Caller } from './tables';
import type { Procedure } from './procedures/procedure';
import { RealtimeService } from './realtime';
import { handleRest } from './rest';
import { isPublicRead, isUpload, MAX_OBJECT_BYTES, StorageService, storageError, type StorageState } from './storage';

export interface StandinOptions {
  /** 0 picks a free port (tests); the command line uses 54421. */
  port?: number;
  publishableKey?: string;
  /** Seconds an access token lives (default one hour). */
  tokenLifetime?: number;
  /** Sign-up waits for a confirmed address (no session) when true. */
  confirmEmail?: boolean;
  /** Extra or replacement procedures. */
  procedures?: readonly Procedure[];
  /** The first account made by sign-up is an administrator (the local trial). */
  firstAccountAdmin?: boolean;
  /** Data kept from an earlier run, in place of an empty backend. */
  restore?: StandinState;
  /** The least pace of a request body (tests take a brisker floor than the default). */
  bodyFloor?: BodyFloor;
}

/** Everything the stand-in holds that outlives a request: rows, accounts and stored objects. */
export interface StandinState {
  db: DatabaseState;
  auth: AuthState;
  storage: StorageState;
}

export interface LogEntry {
  area: Area;
  method: string;
  /** The path inside the service ("jobs", "rpc/invitation_valid", "signup", "object/list/job-artifacts"). */
  path: string;
  query: URLSearchParams;
  /** Request headers; the bearer token is masked. */
  headers: Record<string, string | undefined>;
  /** The signed-in caller's user id; null for a visitor or a call that was refused before it. */
  userId: string | null;
  /** The JSON body (passwords and tokens masked), or the size of a binary one. */
  body: unknown;
  status: number;
}

// Sealed API keys are ciphertext, but the log keeps no key material in any form.
const SECRET_FIELDS = new Set(['password', 'refresh_token', 'access_token', 'p_sealed', 'sealed']);

function masked(value: unknown): unknown {
  if (Array.isArray(value)) return value.map(masked);
  if (value && typeof value === 'object') {
    return Object.fromEntries(Object.entries(value).map(([key, v]) => [key, SECRET_FIELDS.has(key) ? '[masked]' : masked(v)]));
  }
  return value;
}

function logBody(req: Incoming): unknown {
  if (req.body.length === 0) return undefined;
  if ((req.headers['content-type'] ?? '').includes('json')) {
    try {
      return masked(JSON.parse(req.body.toString('utf8')));
    } catch {
      return { bytes: req.body.length };
    }
  }
  return { bytes: req.body.length };
}

const CORS = {
  'access-control-allow-origin': '*',
  'access-control-allow-methods': 'GET, HEAD, POST, PUT, PATCH, DELETE, OPTIONS',
  'access-control-allow-headers': '*',
  'access-control-expose-headers': 'content-range, x-supabase-api-version, content-type',
};

/** Bodies of storage uploads: the bucket's object limit and room for a form's framing. */
const MAX_UPLOAD_BODY = MAX_OBJECT_BYTES + 64 * 1024;
/** Bodies of every other call (rows, procedure arguments, sign-in): the gateway's own limit. */
export const MAX_CALL_BODY = 4 * 1024 * 1024;

/** How long the rest of a refused body is taken and dropped before the connection is cut. */
const LINGER_MS = 2000;

function bodyLimit(area: Area, method: string, path: string): number {
  return area === 'storage' && isUpload(method, path) ? MAX_UPLOAD_BODY : MAX_CALL_BODY;
}

function tooLargeReply(area: Area): Reply {
  if (area === 'storage') {
    const { status, body } = storageError('413', 'Payload too large', 'The object exceeded the maximum allowed size');
    return { status, body };
  }
  return { status: 413, body: { message: 'Request Entity Too Large' } };
}

const TOO_SLOW: Reply = { status: 408, body: { message: 'Request Timeout: the body arrived too slowly' } };

export class Standin {
  readonly db = new Database();
  readonly auth: AuthService;
  readonly storage: StorageService;
  readonly realtime: RealtimeService;
  readonly faults = new Faults();
  readonly log: LogEntry[] = [];
  /** Calls the program should never make, in the order they came. */
  readonly misuses: string[] = [];
  readonly publishableKey: string;
  private readonly procedures: Map<string, Procedure>;
  // A request that breaks off midway (the client went away) just ends its connection.
  private readonly server = createServer((req, res) => void this.serve(req, res).catch(() => res.destroy()));
  url = '';

  constructor(private readonly options: StandinOptions = {}) {
    this.publishableKey = options.publishableKey ?? STANDIN_PUBLISHABLE_KEY;
    this.auth = new AuthService(this.db, {
      tokenLifetime: options.tokenLifetime ?? 3600,
      confirmEmail: options.confirmEmail ?? false,
      firstAccountAdmin: options.firstAccountAdmin ?? false,
    });
    this.storage = new StorageService(this.db);
    if (options.restore) {
      this.db.restore(options.restore.db);
      this.auth.restore(options.restore.auth);
      this.storage.restore(options.restore.storage);
    }
    // The backend's set-up makes the organisation's one settings row; its screens need it.
    if (!this.db.find('org_settings', 'id', 1)) this.db.insert('org_settings', { id: 1 });
    this.procedures = new Map([...PROCEDURES, ...(options.procedures ?? [])].map((p) => [p.name, p]));
    this.realtime = new RealtimeService(this.db, {
      callerOf: (token) => this.auth.callerOf(token, this.publishableKey),
      keyAccepted: (key) => key === this.publishableKey,
      note: ({ event, topic, payload }) =>
        this.log.push({ area: 'realtime', method: event, path: topic, query: new URLSearchParams(), headers: {}, userId: null, body: masked(payload), status: 0 }),
    });
    this.server.on('upgrade', (req, socket, head) => {
      if ((req.url ?? '').startsWith('/realtime/v1/websocket')) this.realtime.upgrade(req, socket, head);
      else socket.destroy();
    });
  }

  async listen(): Promise<this> {
    // Idle connections are left to the client to close: a server that closes them on its own
    // timer races a client reusing one at the same moment (more so on a loaded machine), and the
    // client's next call then fails with "fetch failed". close() still ends them all.
    this.server.keepAliveTimeout = 0;
    await new Promise<void>((resolve, reject) => {
      this.server.once('error', reject);
      this.server.listen(this.options.port ?? 0, '127.0.0.1', () => resolve());
    });
    this.url = `http://127.0.0.1:${(this.server.address() as AddressInfo).port}`;
    return this;
  }

  async close(): Promise<void> {
    this.realtime.close();
    this.server.closeAllConnections();
    await new Promise<void>((resolve) => this.server.close(() => resolve()));
  }

  state(): StandinState {
    return { db: this.db.state(), auth: this.auth.state(), storage: this.storage.state() };
  }

  createUser(user: NewUser): { id: string; email: string } {
    return this.auth.createUser(user);
  }

  /** Inserts rows as the backend itself would (no row rules; defaults and change feeds apply). */
  seed(table: string, rows: Row | Row[]): Row[] {
    return (Array.isArray(rows) ? rows : [rows]).map((row) => this.db.insert(table, row));
  }

  /** The log entries of one service, optionally of one path. */
  calls(area: Area, path?: string | RegExp): LogEntry[] {
    return this.log.filter((e) => e.area === area && (path === undefined || (typeof path === 'string' ? e.path === path : path.test(e.path))));
  }

  private async serve(req: IncomingMessage, res: ServerResponse): Promise<void> {
    const incoming: Incoming = {
      method: req.method ?? 'GET',
      url: new URL(req.url ?? '/', 'http://127.0.0.1'),
      headers: Object.fromEntries(Object.entries(req.headers).map(([k, v]) => [k, Array.isArray(v) ? v.join(', ') : v])),
      body: Buffer.alloc(0),
    };
    // Nothing of a body is read before its request is known to be routed and keyed.
    if (incoming.method === 'OPTIONS') return this.write(res, { status: 204 }, req);
    const route = /^\/(rest|auth|storage)\/v1\/(.*)$/.exec(incoming.url.pathname);
    if (!route) return this.write(res, { status: 404, body: { message: `stand-in: no route ${incoming.url.pathname}` } }, req);
    const area = route[1] as Area;
    const path = route[2]!;
    const headers = { ...incoming.headers, ...(incoming.headers.authorization ? { authorization: 'Bearer [masked]' } : {}) };
    const entry: LogEntry = { area, method: incoming.method, path, query: incoming.url.searchParams, headers, userId: null, body: undefined, status: 0 };
    this.log.push(entry);
    let reply: Reply;
    try {
      const open = area === 'storage' && isPublicRead(incoming.method, path);
      if (!open) this.checkKey(incoming);
      // The session is known before any of the body is read: without one, nothing sent is held.
      const caller = open || area === 'auth' ? null : this.callerOf(area, incoming);
      if (caller && area === 'storage') this.storage.admitUpload(incoming.method, path, caller);
      incoming.body = await readBody(req, bodyLimit(area, incoming.method, path), this.options.bodyFloor);
      entry.body = logBody(incoming);
      const failure = await this.faults.due({ area, method: incoming.method, path });
      if (caller && !failure) entry.userId = caller.userId;
      reply = failure ?? (await this.dispatch(area, path, incoming, caller));
    } catch (error) {
      if (error instanceof Misuse) {
        this.misuses.push(error.what);
        console.error(`[stand-in] ${error.what}`);
      }
      if (error instanceof BodyTooLarge) reply = tooLargeReply(area);
      else if (error instanceof BodyTooSlow) reply = TOO_SLOW;
      else if (error instanceof HttpError) reply = { status: error.status, headers: error.headers, body: error.body };
      else {
        const message = error instanceof Error ? error.message : String(error);
        reply = { status: 500, body: { code: 'XX000', details: null, hint: null, message } };
        if (error instanceof SyntaxError) reply = { status: 400, body: { code: 'PGRST102', details: null, hint: null, message: `Empty or invalid json: ${message}` } };
      }
    }
    entry.status = reply.status;
    this.write(res, reply, req);
  }

  private checkKey(req: Incoming): void {
    const key = req.headers.apikey ?? req.url.searchParams.get('apikey') ?? undefined;
    if (!key) throw new HttpError(401, { message: 'No API key found in request', hint: 'No `apikey` request header or url param was found.' });
    if (key !== this.publishableKey) throw new HttpError(401, { message: 'Invalid API key', hint: 'Double check your Supabase `anon` or `service_role` API key.' });
  }

  /** The signed-in caller or visitor of a table, procedure or storage call; refused without a live session. */
  private callerOf(area: Area, req: Incoming): Caller {
    const caller = this.auth.callerOf(bearer(req), this.publishableKey);
    if (caller) return caller;
    if (area === 'storage') throw new HttpError(400, { statusCode: '403', error: 'Unauthorized', message: 'jwt expired' });
    throw new HttpError(401, { code: 'PGRST303', details: null, hint: null, message: 'JWT expired' });
  }

  /** Answers a routed call; `caller` is null for sign-in calls and public reads, which need no session. */
  private async dispatch(area: Area, path: string, req: Incoming, caller: Caller | null): Promise<Reply> {
    if (area === 'auth') return this.auth.handle(req, path);
    if (caller === null) return this.storage.publicRead(req, path)!;
    if (area === 'storage') return this.storage.handle(req, path, caller);
    return handleRest(req, path, { db: this.db, caller, procedures: this.procedures });
  }

  /** Answers; a request whose body is still arriving loses its connection soon after. */
  private write(res: ServerResponse, reply: Reply, req: IncomingMessage): void {
    const headers: Record<string, string> = { ...CORS, ...reply.headers };
    let payload: Buffer | string | undefined;
    if (Buffer.isBuffer(reply.body)) payload = reply.body;
    else if (reply.body !== undefined) {
      payload = JSON.stringify(reply.body);
      headers['content-type'] ??= 'application/json; charset=utf-8';
    }
    res.writeHead(reply.status, headers);
    res.end(payload);
    // What still arrives of a refused body is taken and dropped (none of it kept), so that the
    // client reads the answer rather than a reset; one that goes on sending is cut off.
    if (!req.complete) {
      const cut = setTimeout(() => req.socket.destroy(), LINGER_MS).unref();
      req.once('end', () => clearTimeout(cut));
      req.resume();
    }
  }
}

/** Starts a stand-in on loopback; port 0 (the default) picks a free one. */
export function startStandin(options: StandinOptions = {}): Promise<Standin> {
  return new Standin(options).listen();
}
