// A worker program as the backend sees it, for tests and local trials: it registers with a
// one-time code, sends heartbeats, and carries out the engine sign-ins and key requests made
// for it — or fails them, or never picks them up. It writes as the real worker would, through
// the backend's own rights (no row rules), and opens sealed keys with its own private key.
import { createECDH, type ECDH } from 'node:crypto';
import type { Row } from './db';
import { openBase } from './hpkeOpener';
import type { Standin } from './server';
import { isPending } from './workerRequests';

/** What the worker does with a request: carry it out, fail it, or never pick it up. */
export type Behaviour = 'carry-out' | 'fail' | 'ignore';

export interface SimulatedWorkerOptions {
  /** The name when the registration gave none. */
  name?: string;
  engines?: string[];
  /** Engines it offers to sign in (default: all its engines). */
  loginEngines?: string[];
  /** Engines it takes API keys for (default: all its engines). */
  apiKeyEngines?: string[];
  /** Engines that report no subscription (kind "none"). */
  signedOut?: string[];
  builtinAgents?: string[];
  /** The agents whose revisions it takes. */
  redoAgents?: string[];
  version?: string;
  logins?: Behaviour;
  keyRequests?: Behaviour;
}

/** The sign-in page and device code a running sign-in prints. */
export const SIGN_IN_LINK = 'https://sign-in.example.test/device';
export const DEVICE_CODE = 'WXYZ-12345';

const SUITE = 'hpke-p256-sha256-aes128gcm';
const sealedInfo = (workerId: string, engine: string) => Buffer.from(`corvane-api-key-v1\n${workerId}\n${engine}`, 'utf8');

function newKeyPair(): ECDH {
  const keyPair = createECDH('prime256v1');
  keyPair.generateKeys();
  return keyPair;
}

/** What the worker program reports of itself when it starts: engines, capabilities, status. */
function reportedFields(options: SimulatedWorkerOptions, keyPair: ECDH, now: string): Row {
  const engines = options.engines ?? ['claude-code', 'codex'];
  const signedOut = new Set(options.signedOut ?? []);
  return {
    status: 'idle',
    last_heartbeat_at: now,
    engines,
    engine_status: Object.fromEntries(
      engines.map((engine) => [
        engine,
        { subscription: signedOut.has(engine) ? { kind: 'none' } : { kind: 'pro', label: 'Pro' }, auth: { use: null, key_set: false } },
      ]),
    ),
    capabilities: {
      os: 'linux',
      arch: 'x86_64',
      builtin_agents: options.builtinAgents ?? [],
      ...(options.redoAgents ? { redo_agents: options.redoAgents } : {}),
      login_engines: options.loginEngines ?? engines,
      api_key_engines: options.apiKeyEngines ?? engines,
      key_relay: { suite: SUITE, public_key: keyPair.getPublicKey().toString('base64url') },
    },
    version: options.version ?? '0.9.0',
  };
}

export class SimulatedWorker {
  logins: Behaviour;
  keyRequests: Behaviour;
  /** Keys as this worker opened them, by engine: what a real worker would store for the engine. */
  private readonly keys = new Map<string, string>();

  private constructor(
    private readonly standin: Standin,
    readonly id: string,
    private readonly keyPair: ECDH,
    options: SimulatedWorkerOptions,
  ) {
    this.logins = options.logins ?? 'carry-out';
    this.keyRequests = options.keyRequests ?? 'carry-out';
  }

  /** Registers with a code from `create_worker_registration`; a used, expired or unknown code throws. */
  static register(standin: Standin, code: string, options: SimulatedWorkerOptions = {}): SimulatedWorker {
    const { db } = standin;
    const registration = db.find('worker_registrations', 'code', code.trim().toUpperCase());
    if (!registration || registration.used_at || Date.parse(String(registration.expires_at)) < Date.now()) {
      throw new Error('the registration code is unknown, used or expired');
    }
    const keyPair = newKeyPair();
    const owner = db.find('profiles', 'id', registration.owner_id);
    const worker = db.insert('workers', {
      name: registration.name ?? options.name ?? 'simulated worker',
      owner_id: registration.owner_id,
      owner_name: owner?.display_name ?? '',
      ...reportedFields(options, keyPair, db.clock.now()),
    });
    db.update('worker_registrations', registration, { used_at: db.clock.now(), worker_id: worker.id });
    return new SimulatedWorker(standin, String(worker.id), keyPair, options);
  }

  /**
   * The organisation's own worker, owned by no user (the local trial's): made with this id
   * when there is none, else reporting in afresh with what it runs now and a new key relay (a
   * key it opened before is gone with the old process).
   */
  static enrol(standin: Standin, id: string, options: SimulatedWorkerOptions & { name: string; ownerName: string }): SimulatedWorker {
    const { db } = standin;
    const keyPair = newKeyPair();
    const fields = { name: options.name, owner_id: null, owner_name: options.ownerName, current_job_id: null, ...reportedFields(options, keyPair, db.clock.now()) };
    const row = db.find('workers', 'id', id);
    if (row) db.update('workers', row, fields);
    else db.insert('workers', { id, ...fields });
    return new SimulatedWorker(standin, id, keyPair, options);
  }

  /** The worker's HPKE public key as it publishes it (unpadded base64url). */
  get publicKey(): string {
    return this.keyPair.getPublicKey().toString('base64url');
  }

  /** The key this worker holds for an engine (tests compare it with what was sealed). */
  storedKey(engine: string): string | undefined {
    return this.keys.get(engine);
  }

  /** Reports in: the heartbeat time (now unless given) and optionally a new status. */
  heartbeat(status?: 'idle' | 'busy' | 'draining', at: Date = new Date()): void {
    this.update({ last_heartbeat_at: at.toISOString(), ...(status ? { status } : {}) });
  }

  /** Looks at its pending requests once and carries them out as its behaviours say. */
  poll(): void {
    const { db } = this.standin;
    for (const login of db.rows('worker_logins').filter((row) => row.worker_id === this.id && isPending(row))) this.stepLogin(login);
    for (const request of db.rows('worker_auth_requests').filter((row) => row.worker_id === this.id && row.status === 'requested')) {
      this.carryOut(request);
    }
  }

  /** Heartbeats and polls on a timer, as the real worker runs; answers the function that stops it. */
  start(intervalMs = 100): () => void {
    const tick = () => {
      if (!this.row()) return;
      try {
        this.heartbeat();
        this.poll();
      } catch (error) {
        // A write that could not be kept (the trial's store failing): the next tick tries again.
        console.error(`stand-in: the worker's write was not kept: ${(error as Error).message}`);
      }
    };
    tick();
    const timer = setInterval(tick, intervalMs);
    return () => clearInterval(timer);
  }

  private row(): Row | undefined {
    return this.standin.db.find('workers', 'id', this.id);
  }

  private update(patch: Row): void {
    const row = this.row();
    if (row) this.standin.db.update('workers', row, patch);
  }

  private setEngine(engine: string, change: (status: Record<string, unknown>) => Record<string, unknown>): void {
    const statuses = structuredClone((this.row()?.engine_status ?? {}) as Record<string, Record<string, unknown>>);
    statuses[engine] = change(statuses[engine] ?? {});
    this.update({ engine_status: statuses });
  }

  private stepLogin(login: Row): void {
    const { db } = this.standin;
    if (this.logins === 'ignore') return;
    if (this.logins === 'fail') {
      db.update('worker_logins', login, { status: 'failed', error: 'the engine sign-in exited with status 1' });
      return;
    }
    if (login.status === 'requested') {
      db.update('worker_logins', login, { status: 'running', output: `To sign in, open ${SIGN_IN_LINK}?session=${String(login.id).slice(0, 8)}.\nThen enter the code ${DEVICE_CODE}\n` });
      return;
    }
    if (typeof login.input !== 'string') return;
    db.update('worker_logins', login, { status: 'succeeded', input: null, output: `${String(login.output ?? '')}Signed in.\n` });
    const engine = String(login.engine);
    this.setEngine(engine, (status) => ({ ...status, subscription: { kind: 'pro', label: 'Pro' } }));
    const account = db.rows('worker_accounts').find((row) => row.worker_id === this.id && row.engine === engine);
    const fields = { email: 'subscriber@example.test', organization: null };
    if (account) db.update('worker_accounts', account, fields);
    else db.insert('worker_accounts', { worker_id: this.id, engine, ...fields });
  }

  private carryOut(request: Row): void {
    const { db } = this.standin;
    if (this.keyRequests === 'ignore') return;
    if (request.expires_at && Date.parse(String(request.expires_at)) < Date.now()) {
      db.update('worker_auth_requests', request, { status: 'failed', error: 'the request expired' });
      return;
    }
    db.update('worker_auth_requests', request, { status: 'running' });
    const error = this.keyRequests === 'fail' ? 'the worker could not write its configuration' : this.apply(request);
    db.update('worker_auth_requests', request, error ? { status: 'failed', error } : { status: 'succeeded' });
  }

  /** Applies a key request; answers the error text of a failure. Never puts the key into a text. */
  private apply(request: Row): string | null {
    const engine = String(request.engine);
    const auth = (change: Record<string, unknown>) =>
      this.setEngine(engine, (status) => ({ ...status, auth: { use: null, key_set: false, ...(status.auth as object), ...change } }));
    switch (request.action) {
      case 'set_key': {
        const { enc, ct } = (request.sealed ?? {}) as { enc?: string; ct?: string };
        try {
          const key = openBase(Buffer.from(enc ?? '', 'base64url'), this.keyPair, sealedInfo(this.id, engine), Buffer.from(ct ?? '', 'base64url'));
          this.keys.set(engine, key.toString('utf8'));
        } catch {
          return 'the sealed key could not be opened';
        }
        auth({ key_set: true });
        return null;
      }
      case 'remove_key':
        this.keys.delete(engine);
        auth({ key_set: false, ...(this.useOf(engine) === 'api_key' ? { use: null } : {}) });
        return null;
      case 'use_api_key':
        if (!this.keys.has(engine)) return `no API key is stored for ${engine}`;
        auth({ use: 'api_key' });
        return null;
      case 'use_subscription':
        auth({ use: 'subscription' });
        return null;
      default:
        return `unknown action ${String(request.action)}`;
    }
  }

  private useOf(engine: string): unknown {
    const statuses = (this.row()?.engine_status ?? {}) as Record<string, { auth?: { use?: unknown } }>;
    return statuses[engine]?.auth?.use;
  }
}
