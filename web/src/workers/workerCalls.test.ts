// The workers service through the real client library against the stand-in, with a simulated
// worker on the other side.
import { afterAll, beforeEach, describe, expect, test, vi } from 'vitest';
import { SimulatedWorker, SIGN_IN_LINK } from '../../standin/simulatedWorker';
import type { Worker } from '../data/records';
import { sealApiKey } from './keySealing';
import {
  cancelEngineAuthRequest,
  cancelWorkerLogin,
  createWorkerRegistration,
  fetchEngineAuthRequest,
  fetchWorkerLogin,
  removeWorker,
  requestEngineAuth,
  requestWorkerLogin,
  sendWorkerLoginInput,
} from './workerCalls';
import { workerStatusOf } from './workerModel';
import { fetchWorkerAccounts, fetchWorkers } from './workersAtoms';
import { standinBackend } from '../../tests/standinBackend';

vi.mock('../data/backendClient', async () => (await import('../../tests/standinBackend')).standinBackendModule());
const { backendClient, standin } = await standinBackend();

interface Person {
  email: string;
  userId: string;
}
const person = (name: string, admin = false): Person => {
  const email = `${name}@example.test`;
  return { email, userId: standin.createUser({ email, password: `${name}-password`, admin }).id };
};
const [owner, stranger, admin] = [person('owner'), person('stranger'), person('admin', true)];

/** Signs the page's one client in as that person. */
async function actAs(who: Person): Promise<void> {
  const { error } = await backendClient.auth.signInWithPassword({ email: who.email, password: `${who.email.split('@')[0]}-password` });
  if (error) throw error;
}

afterAll(() => standin.close());
beforeEach(() => actAs(owner));

async function newWorker(options: Parameters<typeof SimulatedWorker.register>[2] = {}): Promise<SimulatedWorker> {
  const { code } = await createWorkerRegistration('bench');
  return SimulatedWorker.register(standin, code, options);
}

const rejection = (promise: Promise<unknown>) => promise.then(() => null, (error: unknown) => error as { code?: string; message?: string });

describe('registration and visibility', () => {
  test('a code registers one worker for its owner, once; owner and administrators see it, others do not', async () => {
    const registration = await createWorkerRegistration('bench');
    expect(registration.code).toMatch(/^[A-Z0-9]{10}$/);
    expect(Date.parse(registration.expires_at)).toBeGreaterThan(Date.now());
    const worker = SimulatedWorker.register(standin, registration.code);
    expect(() => SimulatedWorker.register(standin, registration.code)).toThrow(/unknown, used or expired/);

    const mine = (await fetchWorkers()).find((w) => w.id === worker.id);
    expect(mine).toMatchObject({ name: 'bench', owner_id: owner.userId, status: 'idle', engines: ['claude-code', 'codex'] });
    await actAs(stranger);
    expect((await fetchWorkers()).map((w) => w.id)).not.toContain(worker.id);
    await actAs(admin);
    expect((await fetchWorkers()).map((w) => w.id)).toContain(worker.id);
  });

  test('an expired code registers nothing', async () => {
    const { code } = await createWorkerRegistration('late');
    standin.db.update('worker_registrations', standin.db.find('worker_registrations', 'code', code)!, { expires_at: new Date(Date.now() - 1000).toISOString() });
    expect(() => SimulatedWorker.register(standin, code)).toThrow(/unknown, used or expired/);
  });

  test('heartbeats decide the status the page shows', async () => {
    const worker = await newWorker();
    const statusNow = async () => workerStatusOf((await fetchWorkers()).find((w) => w.id === worker.id)!);
    worker.heartbeat('busy');
    expect(await statusNow()).toBe('busy');
    worker.heartbeat(undefined, new Date(Date.now() - 120_000));
    expect(await statusNow()).toBe('offline');
  });

  test('workers come ordered by name; an empty name leaves the naming to the worker', async () => {
    const { code } = await createWorkerRegistration('');
    SimulatedWorker.register(standin, code, { name: 'aardvark' });
    const names = (await fetchWorkers()).map((w) => w.name);
    expect(names[0]).toBe('aardvark');
    expect(names).toEqual([...names].sort());
  });

  test('removing: strangers are refused; the owner removes it, its running job fails and a claimed one is queued again', async () => {
    const worker = await newWorker();
    const [running, claimed] = standin.seed('jobs', [
      { owner_id: owner.userId, status: 'running', worker_id: worker.id },
      { owner_id: owner.userId, status: 'claimed', worker_id: worker.id },
    ]);
    await actAs(stranger);
    expect(await rejection(removeWorker(worker.id))).toMatchObject({ code: '42501' });
    await actAs(owner);
    await removeWorker(worker.id);
    expect((await fetchWorkers()).map((w) => w.id)).not.toContain(worker.id);
    expect(standin.db.find('jobs', 'id', running!.id)).toMatchObject({ status: 'failed' });
    expect(standin.db.find('jobs', 'id', claimed!.id)).toMatchObject({ status: 'queued', worker_id: null });
    expect(await rejection(removeWorker(worker.id))).toMatchObject({ code: 'P0002' });
  });
});

describe('engine sign-in', () => {
  test('requested, running with a link, the pasted code, succeeded; the account appears', async () => {
    const worker = await newWorker();
    const id = await requestWorkerLogin(worker.id, 'codex');
    expect(await fetchWorkerLogin(id)).toMatchObject({ id, status: 'requested', output: null, error: null });
    worker.poll();
    const running = await fetchWorkerLogin(id);
    expect(running?.status).toBe('running');
    expect(running?.output).toContain(SIGN_IN_LINK);
    await sendWorkerLoginInput(id, 'pasted-code');
    worker.poll();
    expect((await fetchWorkerLogin(id))?.status).toBe('succeeded');
    expect((await fetchWorkerAccounts())[`${worker.id}:codex`]).toMatchObject({ worker_id: worker.id, engine: 'codex', email: 'subscriber@example.test' });
    expect(await rejection(sendWorkerLoginInput(id, 'again'))).toMatchObject({ code: '22023' });
  });

  test('a worker left running carries the sign-in out by itself and keeps its heartbeat fresh', async () => {
    const worker = await newWorker();
    const id = await requestWorkerLogin(worker.id, 'codex');
    const stop = worker.start(20);
    try {
      await vi.waitFor(async () => expect((await fetchWorkerLogin(id))?.status).toBe('running'));
      await sendWorkerLoginInput(id, 'pasted-code');
      await vi.waitFor(async () => expect((await fetchWorkerLogin(id))?.status).toBe('succeeded'));
      expect(workerStatusOf((await fetchWorkers()).find((w) => w.id === worker.id)!)).toBe('idle');
    } finally {
      stop();
    }
  });

  test('one pending sign-in per worker and engine: a new request cancels the old one', async () => {
    const worker = await newWorker();
    const first = await requestWorkerLogin(worker.id, 'codex');
    const other = await requestWorkerLogin(worker.id, 'claude-code');
    const second = await requestWorkerLogin(worker.id, 'codex');
    expect((await fetchWorkerLogin(first))?.status).toBe('cancelled');
    expect((await fetchWorkerLogin(other))?.status).toBe('requested');
    expect((await fetchWorkerLogin(second))?.status).toBe('requested');
  });

  test('a worker that fails the sign-in reports why; one that never picks it up leaves it requested until cancelled', async () => {
    const failing = await newWorker({ logins: 'fail' });
    const failed = await requestWorkerLogin(failing.id, 'codex');
    failing.poll();
    expect(await fetchWorkerLogin(failed)).toMatchObject({ status: 'failed', error: expect.stringMatching(/exited/) });
    await cancelWorkerLogin(failed);
    expect((await fetchWorkerLogin(failed))?.status).toBe('failed');

    const silent = await newWorker({ logins: 'ignore' });
    const waiting = await requestWorkerLogin(silent.id, 'codex');
    silent.poll();
    expect((await fetchWorkerLogin(waiting))?.status).toBe('requested');
    await cancelWorkerLogin(waiting);
    expect((await fetchWorkerLogin(waiting))?.status).toBe('cancelled');
  });

  test('refusals: another user, an engine the worker lacks, a sign-in nobody can see', async () => {
    const worker = await newWorker();
    await actAs(stranger);
    expect(await rejection(requestWorkerLogin(worker.id, 'codex'))).toMatchObject({ code: '42501' });
    await actAs(owner);
    expect(await rejection(requestWorkerLogin(worker.id, 'antigravity'))).toMatchObject({ code: '22023' });
    const id = await requestWorkerLogin(worker.id, 'codex');
    await actAs(stranger);
    expect(await fetchWorkerLogin(id)).toBeNull();
    expect(await rejection(cancelWorkerLogin(id))).toMatchObject({ code: '42501' });
    await actAs(admin);
    await cancelWorkerLogin(id);
    expect((await fetchWorkerLogin(id))?.status).toBe('cancelled');
  });
});

const engineAuth = async (workerId: string, engine: string) =>
  ((await fetchWorkers()).find((w) => w.id === workerId) as Worker).engine_status[engine]?.auth;

describe('API keys', () => {
  const key = 'sk-proj-Zq8v-a-secret-key-0042';

  test('a sealed key reaches the worker, which opens it; the backend and its log never hold it in the clear', async () => {
    const worker = await newWorker();
    const sealed = await sealApiKey(worker.publicKey, worker.id, 'codex', key);
    const id = await requestEngineAuth(worker.id, 'codex', 'set_key', sealed);
    expect(await fetchEngineAuthRequest(id)).toEqual({
      id,
      worker_id: worker.id,
      engine: 'codex',
      action: 'set_key',
      status: 'requested',
      error: null,
      created_at: expect.any(String),
      expires_at: expect.any(String),
    });
    worker.poll();
    expect((await fetchEngineAuthRequest(id))?.status).toBe('succeeded');
    expect(worker.storedKey('codex')).toBe(key);
    expect(await engineAuth(worker.id, 'codex')).toEqual({ use: null, key_set: true });

    const call = standin.calls('rest', 'rpc/request_engine_auth').at(-1)!;
    expect(call.body).toMatchObject({ p_worker: worker.id, p_action: 'set_key', p_sealed: '[masked]' });
    const everything = JSON.stringify([standin.log, standin.db.rows('worker_auth_requests')]);
    expect(everything).not.toContain(key);
    expect(JSON.stringify(standin.log)).not.toContain(sealed.ct);
  });

  test('a key sealed for one engine is not taken for another', async () => {
    const worker = await newWorker();
    const sealed = await sealApiKey(worker.publicKey, worker.id, 'codex', key);
    const id = await requestEngineAuth(worker.id, 'claude-code', 'set_key', sealed);
    worker.poll();
    const request = await fetchEngineAuthRequest(id);
    expect(request).toMatchObject({ status: 'failed', error: 'the sealed key could not be opened' });
    expect(worker.storedKey('claude-code')).toBeUndefined();
  });

  test('a key sealed for another worker does not open on this one', async () => {
    const [worker, other] = [await newWorker(), await newWorker()];
    const sealed = await sealApiKey(other.publicKey, other.id, 'codex', key);
    const id = await requestEngineAuth(worker.id, 'codex', 'set_key', sealed);
    worker.poll();
    expect((await fetchEngineAuthRequest(id))?.status).toBe('failed');
  });

  test('use_api_key needs a stored key; use_subscription and remove_key change the engine state', async () => {
    const worker = await newWorker();
    const early = await requestEngineAuth(worker.id, 'codex', 'use_api_key');
    worker.poll();
    expect(await fetchEngineAuthRequest(early)).toMatchObject({ status: 'failed', error: 'no API key is stored for codex' });

    for (const [action, sealed] of [
      ['set_key', await sealApiKey(worker.publicKey, worker.id, 'codex', key)],
      ['use_api_key', null],
    ] as const) {
      await requestEngineAuth(worker.id, 'codex', action, sealed);
      worker.poll();
    }
    expect(await engineAuth(worker.id, 'codex')).toEqual({ use: 'api_key', key_set: true });
    await requestEngineAuth(worker.id, 'codex', 'remove_key');
    worker.poll();
    expect(await engineAuth(worker.id, 'codex')).toEqual({ use: null, key_set: false });
    await requestEngineAuth(worker.id, 'codex', 'use_subscription');
    worker.poll();
    expect(await engineAuth(worker.id, 'codex')).toEqual({ use: 'subscription', key_set: false });
  });

  test('one pending request per worker and engine; cancelling a pending one, and leaving a finished one alone', async () => {
    const worker = await newWorker({ keyRequests: 'ignore' });
    const first = await requestEngineAuth(worker.id, 'codex', 'use_subscription');
    const second = await requestEngineAuth(worker.id, 'codex', 'remove_key');
    expect((await fetchEngineAuthRequest(first))?.status).toBe('cancelled');
    await cancelEngineAuthRequest(second);
    expect((await fetchEngineAuthRequest(second))?.status).toBe('cancelled');

    worker.keyRequests = 'fail';
    const third = await requestEngineAuth(worker.id, 'codex', 'use_subscription');
    worker.poll();
    await cancelEngineAuthRequest(third);
    expect(await fetchEngineAuthRequest(third)).toMatchObject({ status: 'failed', error: expect.any(String) });
  });

  test.each([
    ['set_key without a sealed key', 'set_key', null],
    ['set_key with a padded text', 'set_key', { enc: 'AAAA=', ct: 'BBBB' }],
    ['another action with a sealed key', 'remove_key', { enc: 'AAAA', ct: 'BBBB' }],
    ['an unknown action', 'steal_key', null],
  ])('refused with 22023: %s', async (_case, action, sealed) => {
    const worker = await newWorker();
    const error = await rejection(requestEngineAuth(worker.id, 'codex', action as never, sealed as never));
    expect(error).toMatchObject({ code: '22023' });
  });

  test('a stranger can neither ask for nor read nor cancel a key request; an administrator can', async () => {
    const worker = await newWorker({ keyRequests: 'ignore' });
    await actAs(stranger);
    expect(await rejection(requestEngineAuth(worker.id, 'codex', 'use_subscription'))).toMatchObject({ code: '42501' });
    await actAs(admin);
    const id = await requestEngineAuth(worker.id, 'codex', 'use_subscription');
    await actAs(stranger);
    expect(await fetchEngineAuthRequest(id)).toBeNull();
    expect(await rejection(cancelEngineAuthRequest(id))).toMatchObject({ code: '42501' });
    await actAs(owner);
    expect((await fetchEngineAuthRequest(id))?.status).toBe('requested');
  });
});
