// The workers page against the stand-in, with simulated workers on the other side: cards and
// groups, registration, engine sign-in and sealed API keys, with fake timers for the polls.
import { act, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { MemoryRouter } from 'react-router';
import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest';
import { SIGN_IN_LINK, DEVICE_CODE, SimulatedWorker, type SimulatedWorkerOptions } from '../../standin/simulatedWorker';
import { storeWrapper } from '../../tests/storeWrapper';
import { queryKeys } from '../data/queryKeys';
import type { AuthSession } from '../data/records';
import { standinBackend } from '../../tests/standinBackend';

// jsdom gives the page typed arrays of its own realm, which Node's Web Crypto refuses; a
// browser has one realm. The sealing under test builds its bytes with Node's instead.
const nodeUint8Array = Object.getPrototypeOf(Buffer.prototype).constructor as Uint8ArrayConstructor;
Object.assign(globalThis, { Uint8Array: nodeUint8Array, ArrayBuffer: new nodeUint8Array(0).buffer.constructor });

// The kit's message dialog needs a real browser; here the question is answered by the test.
const confirmAnswer = vi.hoisted(() => ({ value: true, asked: [] as string[] }));
vi.mock('../ui/confirmDialog', () => ({
  confirmDialog: async (title: string) => {
    confirmAnswer.asked.push(title);
    return confirmAnswer.value;
  },
}));
vi.mock('../data/backendClient', async () => (await import('../../tests/standinBackend')).standinBackendModule());
const { backendClient, standin } = await standinBackend();
const { translator } = await import('../i18n/translator');
const { sessionAtom } = await import('../state/session');
const { WorkersPage } = await import('./WorkersPage');
const { createWorkerRegistration } = await import('./workerCalls');
const { workerFingerprint } = await import('./keySealing');
const { BACKEND_PUBLISHABLE_KEY, BACKEND_URL } = await import('../data/backendSettings');

const t = (key: string, options?: Record<string, unknown>) => translator.t(key, options);

let people = 0;
/** A fresh user, signed in on the page's client. */
async function signIn(admin = false): Promise<string> {
  const email = `workers${++people}@example.test`;
  const { id } = standin.createUser({ email, password: 'workers-password', admin, displayName: `User ${people}` });
  const { error } = await backendClient.auth.signInWithPassword({ email, password: 'workers-password' });
  if (error) throw error;
  return id;
}

/** A worker registered by the signed-in user. */
async function newWorker(options: SimulatedWorkerOptions = {}, name = 'bench'): Promise<SimulatedWorker> {
  const { code } = await createWorkerRegistration(name);
  return SimulatedWorker.register(standin, code, options);
}

async function renderPage() {
  const { data } = await backendClient.auth.getSession();
  const { wrapper: Wrapper, store, queryClient } = storeWrapper();
  store.set(sessionAtom, data.session as unknown as AuthSession);
  render(
    <Wrapper>
      <MemoryRouter>
        <WorkersPage />
      </MemoryRouter>
    </Wrapper>,
  );
  await waitFor(() => el('workers-add-btn'));
  return queryClient;
}

const byId = (id: string) => document.getElementById(id);
const el = (id: string) => {
  const found = byId(id);
  if (!found) throw new Error(`no element #${id}`);
  return found as HTMLElement & { disabled?: boolean };
};
const click = (id: string) => act(() => void fireEvent.click(el(id)));
const type = (id: string, value: string) =>
  act(() => void el(id).dispatchEvent(new CustomEvent('valueChange', { detail: value, bubbles: true })));
const shown = async (id: string) => waitFor(() => el(id));
/** Lets the page's polls run: fake time forward, real answers in between. */
const pass = (ms: number) => act(() => vi.advanceTimersByTimeAsync(ms));
const rpcCalls = (name: string) => standin.calls('rest', `rpc/${name}`);
const rowsOf = (table: string, workerId: string) => standin.db.rows(table).filter((row) => row.worker_id === workerId);
const text = (id: string) => el(id).textContent ?? '';
/** Holds the next matching call of the stand-in until `release` is called. */
function hold(path: string): { release: () => void } {
  let release!: () => void;
  const held = new Promise<void>((resolve) => (release = resolve));
  standin.faults.before({ area: 'rest', path }, () => held);
  return { release };
}
const subtitle = () => (document.querySelector('ix-content-header') as HTMLElement & { headerSubtitle?: string }).headerSubtitle;

beforeEach(() => {
  standin.log.length = 0;
  vi.useFakeTimers({ shouldAdvanceTime: true, toFake: ['setTimeout', 'clearTimeout', 'setInterval', 'clearInterval'] });
});
afterEach(() => {
  vi.useRealTimers();
});

describe('the cards', () => {
  test('own workers: status order, offline ones dimmed and without engine actions; 9 agents show 6 tags and "+3"', async () => {
    await signIn();
    const idle = await newWorker({ builtinAgents: ['a1', 'a2', 'a3', 'a4', 'a5', 'a6', 'a7', 'a8', 'a9'] }, 'alpha');
    const busy = await newWorker({}, 'zulu');
    busy.heartbeat('busy');
    const gone = await newWorker({}, 'beta');
    gone.heartbeat(undefined, new Date(Date.now() - 120_000));
    await renderPage();
    await shown(`worker-card-${gone.id}`);

    const cards = [...el('workers-mine').querySelectorAll('[id^="worker-card-"]')].map((card) => card.id);
    expect(cards).toEqual([busy.id, idle.id, gone.id].map((id) => `worker-card-${id}`));
    expect(byId('workers-others')).toBeNull();
    expect(el(`worker-card-${gone.id}`).className).toContain('rk-worker--offline');
    expect(byId(`worker-usage-${gone.id}-codex-sign-in`)).toBeNull();
    expect(byId(`worker-usage-${gone.id}-codex-api-key`)).toBeNull();
    expect(byId(`worker-usage-${idle.id}-codex-sign-in`)).not.toBeNull();
    expect(byId(`worker-usage-${idle.id}-codex-api-key`)).not.toBeNull();
    expect(byId(`worker-remove-${gone.id}`)).not.toBeNull();

    const tags = () => [...el(`worker-agents-${idle.id}`).querySelectorAll('.rk-tag')].map((tag) => tag.textContent);
    expect(tags()).toEqual(['a1', 'a2', 'a3', 'a4', 'a5', 'a6']);
    const more = el(`worker-agents-${idle.id}`).querySelector('button')!;
    expect(more.textContent).toBe('+3');
    expect(more.getAttribute('aria-label')).toBe(t('workers.showAll', { count: 9 }));
    act(() => void fireEvent.click(more));
    expect(tags()).toHaveLength(9);
    expect(more.textContent).toBe(t('workers.showLess'));
    expect(subtitle()).toBe(t('workers.summary', { online: 2, busy: 1, total: 3 }));
  });

  test("an administrator sees other users' workers and may remove them, but gets no sign-in or key actions on them", async () => {
    await signIn();
    const theirs = await newWorker({}, 'theirs');
    await signIn(true);
    const own = await newWorker({}, 'own');
    await renderPage();
    await shown(`worker-card-${theirs.id}`);
    expect(el('workers-others').contains(el(`worker-card-${theirs.id}`))).toBe(true);
    expect(el('workers-mine').contains(el(`worker-card-${own.id}`))).toBe(true);
    expect(byId(`worker-remove-${theirs.id}`)).not.toBeNull();
    expect(byId(`worker-usage-${theirs.id}-codex-sign-in`)).toBeNull();
    expect(byId(`worker-usage-${theirs.id}-codex-api-key`)).toBeNull();
    expect(byId(`worker-usage-${own.id}-codex-sign-in`)).not.toBeNull();
  });

  test('a user without workers sees the empty state', async () => {
    await signIn();
    await renderPage();
    expect(await screen.findByText(t('workers.empty'))).toBeTruthy();
    expect(subtitle()).toBe(t('workers.subtitle'));
  });
});

describe('removing a worker', () => {
  test('after the confirmation it is removed and the list read again; a refusal sends nothing', async () => {
    await signIn();
    const theirs = await newWorker({}, 'theirs');
    await signIn(true);
    await renderPage();
    await shown(`worker-remove-${theirs.id}`);
    confirmAnswer.value = false;
    click(`worker-remove-${theirs.id}`);
    await waitFor(() => expect(confirmAnswer.asked.at(-1)).toBe(t('workers.removeTitle', { name: 'theirs' })));
    expect(rpcCalls('remove_worker')).toHaveLength(0);

    confirmAnswer.value = true;
    click(`worker-remove-${theirs.id}`);
    await waitFor(() => expect(byId(`worker-card-${theirs.id}`)).toBeNull());
    expect(rpcCalls('remove_worker')).toHaveLength(1);
  });

  test('a failed removal shows in the error bar, and the list is read again all the same', async () => {
    await signIn();
    const worker = await newWorker({}, 'kept');
    await renderPage();
    await shown(`worker-remove-${worker.id}`);
    standin.faults.failOn({ area: 'rest', method: 'POST', path: 'rpc/remove_worker' }, { status: 500, body: { code: 'XX000', message: 'the database is down', details: null, hint: null } });
    const reads = standin.calls('rest', 'workers').length;
    click(`worker-remove-${worker.id}`);
    await waitFor(() => expect(text('workers-error')).toBe('the database is down'));
    await waitFor(() => expect(standin.calls('rest', 'workers').length).toBeGreaterThan(reads));
    expect(byId(`worker-card-${worker.id}`)).not.toBeNull();
  });
});

describe('registering a worker', () => {
  test('the code comes with its command lines; the panel waits, refetching, until the worker connects', async () => {
    const writeText = vi.fn(async () => undefined);
    Object.defineProperty(navigator, 'clipboard', { value: { writeText }, configurable: true });
    await signIn();
    await renderPage();
    click('workers-add-btn');
    expect(el('workers-add-btn').disabled).toBe(true);
    // Cut to 100 characters as typed, then trimmed.
    type('add-worker-name', `  ${'n'.repeat(120)}`);
    click('add-worker-create');
    await shown('add-worker-command');
    const code = text('add-worker-command').replace('corvane-worker register ', '');
    expect(code).toMatch(/^[A-Z0-9]{10}$/);
    expect(standin.db.find('worker_registrations', 'code', code)?.name).toBe('n'.repeat(98));
    expect(text('add-worker-command-full')).toBe(`corvane-worker register ${code} --supabase-url ${BACKEND_URL} --publishable-key ${BACKEND_PUBLISHABLE_KEY}`);
    expect(text('add-worker-run')).toBe('corvane-worker run');
    expect(text('add-worker-status')).toContain(t('workers.add.waiting'));

    await act(async () => void fireEvent.click(el('add-worker-run-copy')));
    expect(writeText).toHaveBeenCalledWith('corvane-worker run');
    const tip = () => el('add-worker-run-copy').nextElementSibling?.textContent;
    expect(tip()).toBe(t('workers.add.copied'));
    await pass(1500);
    expect(tip()).toBe(t('workers.add.copy'));

    const worker = SimulatedWorker.register(standin, code);
    const reads = standin.calls('rest', 'workers').length;
    await pass(5000);
    await waitFor(() => expect(text('add-worker-status')).toContain(t('workers.add.connected', { name: 'n'.repeat(98) })));
    expect(byId(`worker-card-${worker.id}`)).not.toBeNull();
    const afterConnect = standin.calls('rest', 'workers').length;
    expect(afterConnect).toBeGreaterThan(reads);
    await pass(10_000);
    expect(standin.calls('rest', 'workers').length).toBe(afterConnect);
  });

  test.each([
    ['before the list has loaded', 'pending'],
    ['after the list failed to load', 'error'],
  ] as const)('pressed %s, a worker the user had is not taken for the new one', async (_case, listState) => {
    await signIn();
    const old = await newWorker({}, 'alpha');
    const held = listState === 'pending' ? hold('workers') : null;
    if (listState === 'error') standin.faults.failOn({ area: 'rest', path: 'workers' }, { status: 500, body: { code: 'XX000', message: 'the database is down', details: null, hint: null } });
    const queryClient = await renderPage();
    await waitFor(() => expect(queryClient.getQueryState(queryKeys.workers)?.status).toBe(listState));
    click('workers-add-btn');
    type('add-worker-name', 'zeta');
    click('add-worker-create');
    held?.release();
    await shown('add-worker-command');
    await shown(`worker-card-${old.id}`);
    expect(text('add-worker-status')).toContain(t('workers.add.waiting'));

    SimulatedWorker.register(standin, text('add-worker-command').replace('corvane-worker register ', ''));
    await pass(5000);
    await waitFor(() => expect(text('add-worker-status')).toContain(t('workers.add.connected', { name: 'zeta' })));
  });
});

describe('engine sign-in', () => {
  async function openSignIn(options: SimulatedWorkerOptions) {
    await signIn();
    const worker = await newWorker({ engines: ['codex'], ...options });
    await renderPage();
    await shown(`worker-usage-${worker.id}-codex-sign-in`);
    click(`worker-usage-${worker.id}-codex-sign-in`);
    await waitFor(() => expect(rowsOf('worker_logins', worker.id)).toHaveLength(1));
    return { worker, login: () => rowsOf('worker_logins', worker.id)[0]! };
  }

  test('that succeeds: the link and the device code are offered, the pasted code goes to the worker', async () => {
    window.open = vi.fn(() => null);
    const { worker, login } = await openSignIn({});
    await waitFor(() => expect(text('engine-login-status')).toContain(t('workers.login.waiting')));
    worker.poll();
    await pass(1500);
    await shown('engine-login-open');
    const link = `${SIGN_IN_LINK}?session=${String(login().id).slice(0, 8)}`;
    expect(text('engine-login-link-0')).toBe(link);
    expect(byId('engine-login-link-1')).toBeNull();
    expect(text('engine-login-device-code')).toBe(DEVICE_CODE);
    click('engine-login-open');
    expect(window.open).toHaveBeenCalledWith(link, '_blank', 'noopener,noreferrer');

    expect(el('engine-login-send').disabled).toBe(true);
    type('engine-login-code', '  pasted-code \n');
    click('engine-login-send');
    await waitFor(() => expect(login().input).toBe('pasted-code'));
    expect(screen.getByText(t('workers.login.sent'))).toBeTruthy();
    worker.poll();
    await pass(1500);
    await waitFor(() => expect(text('engine-login-status')).toContain(t('workers.login.succeeded', { engine: 'Codex' })));
    expect(byId('engine-login-retry')).toBeNull();
    expect(byId('engine-login-cancel')).toBeNull();
    const reads = standin.calls('rest', 'worker_logins').length;
    await pass(4500);
    expect(standin.calls('rest', 'worker_logins').length).toBe(reads);
    const workerReads = standin.calls('rest', 'workers').length;
    await pass(1000);
    await waitFor(() => expect(standin.calls('rest', 'workers').length).toBeGreaterThan(workerReads));
    click('engine-login-close');
    expect(byId('engine-login-panel')).toBeNull();
    expect(login().status).toBe('succeeded');
  });

  test('that fails: the worker error shows and the sign-in can be tried again', async () => {
    const { worker, login } = await openSignIn({ logins: 'fail' });
    worker.poll();
    await pass(1500);
    await waitFor(() => expect(text('engine-login-status')).toContain(String(login().error)));
    expect(text('engine-login-status')).toContain(t('workers.login.failed', { error: login().error }));
    click('engine-login-retry');
    await waitFor(() => expect(rowsOf('worker_logins', worker.id)).toHaveLength(2));
    await waitFor(() => expect(byId('engine-login-cancel')).not.toBeNull());
  });

  test('that is never picked up: the slow hint after 20 s; Cancel cancels the login', async () => {
    const { login } = await openSignIn({ logins: 'ignore' });
    await pass(1500);
    expect(text('engine-login-status')).not.toContain(t('workers.login.slow'));
    await pass(19_000);
    await waitFor(() => expect(text('engine-login-status')).toContain(t('workers.login.slow')));
    click('engine-login-cancel');
    expect(byId('engine-login-panel')).toBeNull();
    await waitFor(() => expect(login().status).toBe('cancelled'));
  });

  test('closed before the worker answered the request: the login it created is cancelled', async () => {
    await signIn();
    const worker = await newWorker({ engines: ['codex'], logins: 'ignore' });
    await renderPage();
    await shown(`worker-usage-${worker.id}-codex-sign-in`);
    standin.faults.before({ area: 'rest', method: 'POST', path: 'rpc/request_worker_login' }, () => {
      act(() => void fireEvent.click(el('engine-login-cancel')));
    });
    click(`worker-usage-${worker.id}-codex-sign-in`);
    await waitFor(() => expect(rowsOf('worker_logins', worker.id).map((row) => row.status)).toEqual(['cancelled']));
    expect(byId('engine-login-panel')).toBeNull();
  });
});

describe('the slow hint of a request the worker does not take', () => {
  test.each([
    // The sign-in panel requests on opening; the key panel when an action is chosen.
    ['a sign-in', 'rpc/request_worker_login', 'sign-in', 'worker_logins', 'engine-login-status', 'workers.login.slow', () => undefined],
    ['a key change', 'rpc/request_engine_auth', 'api-key', 'worker_auth_requests', 'engine-key-status', 'workers.apiKey.slow', () => click('engine-key-use-subscription')],
  ])('%s: due 20 s after the request, however long its id took', async (_case, rpc, button, table, status, hint, request) => {
    await signIn();
    const worker = await newWorker({ engines: ['codex'], logins: 'ignore', keyRequests: 'ignore' });
    await renderPage();
    await shown(`worker-usage-${worker.id}-codex-${button}`);
    const answer = hold(rpc);
    click(`worker-usage-${worker.id}-codex-${button}`);
    request();
    await waitFor(() => expect(rpcCalls(rpc.replace('rpc/', ''))).toHaveLength(1));
    await pass(15_000);
    answer.release();
    await waitFor(() => expect(rowsOf(table, worker.id)).toHaveLength(1));
    await shown(status);
    expect(text(status)).not.toContain(t(hint));
    await pass(5_000);
    await waitFor(() => expect(text(status)).toContain(t(hint)));
  });
});

describe('API keys', () => {
  async function openKey(options: SimulatedWorkerOptions = {}) {
    await signIn();
    const worker = await newWorker({ engines: ['codex'], ...options });
    await renderPage();
    await shown(`worker-usage-${worker.id}-codex-api-key`);
    click(`worker-usage-${worker.id}-codex-api-key`);
    await shown('engine-key-panel');
    return worker;
  }
  const actions = ['engine-key-use-subscription', 'engine-key-use-api-key', 'engine-key-save', 'engine-key-remove'];

  test.each([
    ['blanks only', ' \t  '],
    ['an inner tab', 'sk-\tinner'],
  ])('a key of %s is refused on saving and nothing is sent', async (_case, key) => {
    await openKey();
    expect(el('engine-key-save').disabled).toBe(true);
    type('engine-key-input', key);
    expect(el('engine-key-save').disabled).toBe(false);
    click('engine-key-save');
    await waitFor(() => expect(screen.getByText(t('workers.apiKey.invalidKey'))).toBeTruthy());
    expect(rpcCalls('request_engine_auth')).toHaveLength(0);
  });

  test('a key is sealed to the worker, which opens it; while the request is pending all four actions are disabled', async () => {
    const worker = await openKey();
    await waitFor(() => expect(text('engine-key-fingerprint')).not.toBe(''));
    expect(text('engine-key-fingerprint')).toBe(await workerFingerprint(worker.publicKey));
    expect(el('engine-key-use-api-key').disabled).toBe(true);
    expect(screen.getByText(t('workers.apiKey.notChosen'))).toBeTruthy();

    type('engine-key-input', '  sk-live-0123456789  ');
    click('engine-key-save');
    await waitFor(() => expect(rpcCalls('request_engine_auth')).toHaveLength(1));
    expect((el('engine-key-input') as HTMLElement & { value?: string }).value).toBe('');
    expect(JSON.stringify(standin.log)).not.toContain('sk-live-0123456789');
    await waitFor(() => expect(text('engine-key-status')).toContain(t('workers.apiKey.waiting')));
    expect(byId('engine-key-remove')).toBeNull(); // no key stored yet
    for (const id of actions.slice(0, 3)) expect(el(id).disabled, id).toBe(true);

    worker.poll();
    expect(worker.storedKey('codex')).toBe('sk-live-0123456789');
    await pass(1500);
    await shown('engine-key-done');
    expect(text('engine-key-done')).toBe(t('workers.apiKey.saved'));
    await pass(3000);
    await shown('engine-key-remove');
    expect(screen.getByText(t('workers.apiKey.keyStored'))).toBeTruthy();
    for (const id of ['engine-key-use-subscription', 'engine-key-use-api-key', 'engine-key-remove']) expect(el(id).disabled, id).toBe(false);

    click('engine-key-use-api-key');
    await waitFor(() => expect(rpcCalls('request_engine_auth')).toHaveLength(2));
    for (const id of actions) await waitFor(() => expect(el(id).disabled, id).toBe(true));
  });

  test('Save disables every action from the press, so a key is sealed and sent once', async () => {
    const worker = await openKey();
    type('engine-key-input', 'sk-live-0123456789');
    click('engine-key-save');
    for (const id of actions.slice(0, 3)) expect(el(id).disabled, id).toBe(true);
    click('engine-key-save');
    await waitFor(() => expect(rowsOf('worker_auth_requests', worker.id)).toHaveLength(1));
    await pass(1500);
    expect(rpcCalls('request_engine_auth')).toHaveLength(1);
  });

  test.each([
    ['a key being saved', () => (type('engine-key-input', 'sk-live-0123456789'), click('engine-key-save'))],
    ['a choice of what the engine runs on', () => click('engine-key-use-subscription')],
  ])('closed before the request was answered, %s is cancelled and never carried out', async (_case, start) => {
    const worker = await openKey();
    standin.faults.before({ area: 'rest', method: 'POST', path: 'rpc/request_engine_auth' }, () => {
      act(() => void fireEvent.click(el('engine-key-close')));
    });
    start();
    await waitFor(() => expect(rowsOf('worker_auth_requests', worker.id).map((row) => row.status)).toEqual(['cancelled']));
    expect(byId('engine-key-panel')).toBeNull();
    worker.poll();
    expect(worker.storedKey('codex')).toBeUndefined();
  });

  test("a worker's changed key clears the shown fingerprint until the new one is computed", async () => {
    const worker = await openKey();
    const other = await newWorker({}, 'other');
    await waitFor(async () => expect(text('engine-key-fingerprint')).toBe(await workerFingerprint(worker.publicKey)));
    const seen: string[] = [];
    const observer = new MutationObserver(() => seen.push(text('engine-key-fingerprint')));
    observer.observe(el('engine-key-fingerprint'), { childList: true, characterData: true, subtree: true });
    const row = standin.db.find('workers', 'id', worker.id)!;
    const capabilities = row.capabilities as { key_relay: object };
    standin.db.update('workers', row, { capabilities: { ...capabilities, key_relay: { ...capabilities.key_relay, public_key: other.publicKey } } });
    click('workers-refresh-btn');
    const next = await workerFingerprint(other.publicKey);
    await waitFor(() => expect(text('engine-key-fingerprint')).toBe(next));
    observer.disconnect();
    expect(seen).toEqual(['', next]);
  });

  test('a request that fails shows the worker error and enables the actions again', async () => {
    const worker = await openKey({ keyRequests: 'fail' });
    click('engine-key-use-subscription');
    await waitFor(() => expect(rpcCalls('request_engine_auth')).toHaveLength(1));
    await waitFor(() => expect(el('engine-key-use-subscription').disabled).toBe(true));
    worker.poll();
    await pass(1500);
    await waitFor(() => expect(text('engine-key-status')).toContain(t('workers.apiKey.failed', { error: 'the worker could not write its configuration' })));
    expect(el('engine-key-use-subscription').disabled).toBe(false);
  });

  test('a request the worker never takes: the slow hint after 20 s, and closing the panel cancels it', async () => {
    const worker = await openKey({ keyRequests: 'ignore' });
    click('engine-key-use-subscription');
    await waitFor(() => expect(rowsOf('worker_auth_requests', worker.id)).toHaveLength(1));
    await pass(20_000);
    await waitFor(() => expect(text('engine-key-status')).toContain(t('workers.apiKey.slow')));
    click('engine-key-close');
    await waitFor(() => expect(rowsOf('worker_auth_requests', worker.id)[0]!.status).toBe('cancelled'));
  });
});
