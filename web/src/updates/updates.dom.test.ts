// The update client against the stand-in's public bucket and the fake host: what a check
// downloads and installs, what it leaves alone, how failures are collected, and the guarded
// steps.
import { createServer } from 'node:http';
import type { AddressInfo } from 'node:net';
import { createStore } from 'jotai';
import { afterAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { installFakeHost } from '../../tests/fakeHost';
import { standinBackend } from '../../tests/standinBackend';

vi.mock('../data/backendClient', async () => (await import('../../tests/standinBackend')).standinBackendModule());
// The updates bucket's address is built from the backend's address, here the stand-in's.
vi.mock('../data/backendSettings', async (importOriginal) => ({
  ...(await importOriginal<typeof import('../data/backendSettings')>()),
  BACKEND_URL: (await (await import('../../tests/standinBackend')).standinBackend()).standin.url,
}));

const answers: Record<string, unknown> = {};
const host = installFakeHost(window, { answers });

const { standin } = await standinBackend();
const { initialUpdates, updateOperations, updatesAtom } = await import('./updatesStore');
const { DESKTOP_MANIFEST_URL, UPDATES_BASE_URL, WEB_MANIFEST_URL } = await import('./manifests');
const { applyWebUpdate, downloadBundle } = await import('./webUpdates');
const { downloadPercent } = await import('./versions');
const { registerGuard, resetGuards } = await import('../platform/unsavedGuard');

afterAll(() => standin.close());

const status = (change: object = {}) => ({
  appVersion: '0.3.0',
  nativeApi: 2,
  embeddedWebVersion: '0.13.0',
  webVersion: '0.13.0',
  fromUpdate: false,
  staged: null,
  dev: false,
  portable: false,
  ...change,
});

const bundle = new Uint8Array(70_000).map((_, i) => i % 251);

function publishWeb(manifest: object): void {
  standin.storage.put('app-updates', 'web/latest.json', JSON.stringify(manifest), 'application/json');
}

let logFrom = 0;
/** This test's requests for an object of the updates bucket. */
const requestsFor = (path: string) => standin.calls('storage').slice(logFrom).filter((e) => e.path === `object/public/app-updates/${path}`);

/** What the fake host was handed by web_update_install. */
let installed: { bytes: Uint8Array; headers: Record<string, string> }[] = [];

beforeEach(() => {
  host.calls.length = 0;
  installed = [];
  standin.faults.clear();
  resetGuards();
  for (const key of Object.keys(answers)) delete answers[key];
  standin.storage.clear('app-updates');
  logFrom = standin.calls('storage').length;
  standin.storage.put('app-updates', 'bundles/0.14.0.zip', Buffer.from(bundle));
  answers.web_update_status = status();
  answers.web_update_install = (bytes: Uint8Array, headers: Record<string, string>) => {
    installed.push({ bytes: new Uint8Array(bytes), headers });
    answers.web_update_status = status({ staged: headers['x-version'] });
    return headers['x-version'];
  };
  answers.app_update_check = null;
});

function operations() {
  const store = createStore();
  return { store, ops: updateOperations(store), state: () => store.get(updatesAtom) };
}

const manifest = { version: '0.14.0', nativeApi: 2, url: '/bundles/0.14.0.zip', signature: 'c2ln' };

describe('a check', () => {
  it('downloads a newer compatible bundle with progress and hands it over with its headers', async () => {
    publishWeb(manifest);
    const { store, ops, state } = operations();
    const seen: (number | null)[] = [];
    store.sub(updatesAtom, () => {
      const web = store.get(updatesAtom).web;
      if (web.phase === 'downloading' && web.progress) seen.push(downloadPercent(web.progress));
    });
    await ops.check();

    expect(installed).toHaveLength(1);
    expect(installed[0]!.bytes).toEqual(bundle);
    expect(installed[0]!.headers).toEqual({ 'x-version': '0.14.0', 'x-native-api': '2', 'x-signature': 'c2ln' });
    expect(seen.length).toBeGreaterThan(0);
    expect(seen.at(-1)).toBe(100);
    expect(state()).toMatchObject({ checking: false, error: null, web: { phase: 'ready', version: '0.14.0' }, needsAppFor: null });
    expect(state().status?.staged).toBe('0.14.0');
    expect(state().lastChecked).not.toBeNull();
  });

  it.each([
    ['not newer than the staged version', { version: '0.14.0' }, { staged: '0.14.0' }, null],
    ['not newer than the served version', { version: '0.13.0' }, {}, null],
    ['for a newer program', { version: '0.15.0', nativeApi: 3 }, {}, '0.15.0'],
    ['for an older program', { version: '0.15.0', nativeApi: 1 }, {}, null],
  ])('downloads nothing for a bundle %s', async (_name, change, served, needsAppFor) => {
    publishWeb({ ...manifest, ...change });
    answers.web_update_status = status(served);
    const { ops, state } = operations();
    await ops.check();
    expect(installed).toHaveLength(0);
    expect(requestsFor('bundles/0.14.0.zip')).toHaveLength(0);
    expect(state().needsAppFor).toBe(needsAppFor);
    expect(state().error).toBeNull();
  });

  it('finds nothing, and no error, when no manifest is published', async () => {
    const { ops, state } = operations();
    await ops.check();
    expect(state()).toMatchObject({ error: null, web: { phase: 'idle' }, app: { phase: 'idle' }, needsAppFor: null });
    expect(host.commands()).not.toContain('app_update_check');
  });

  it('goes back to idle with the status after a failed download', async () => {
    publishWeb({ ...manifest, url: 'bundles/missing.zip' });
    const { ops, state } = operations();
    await ops.check();
    expect(state().web).toEqual({ phase: 'idle' });
    expect(state().error).toBe('download failed (400)');
    expect(installed).toHaveLength(0);
  });

  it('in portable mode never probes the desktop manifest but still installs bundles', async () => {
    publishWeb(manifest);
    standin.storage.put('app-updates', 'desktop/latest.json', '{}');
    answers.web_update_status = status({ portable: true });
    const { ops, state } = operations();
    await ops.check();
    expect(requestsFor('desktop/latest.json')).toHaveLength(0);
    expect(host.commands()).not.toContain('app_update_check');
    expect(state().web).toEqual({ phase: 'ready', version: '0.14.0' });
  });

  it('asks the program even when the probe fails, and reports both failures together', async () => {
    standin.faults.failOn({ area: 'storage', method: 'HEAD', path: 'object/public/app-updates/desktop/latest.json' }, { status: 500, body: {} });
    standin.faults.failOn({ area: 'storage', method: 'GET', path: 'object/public/app-updates/web/latest.json' }, { status: 503, body: {} });
    answers.app_update_check = { error: 'update manifest request failed with status: 500 Internal Server Error' };
    const { ops, state } = operations();
    await ops.check();
    const check = host.calls.find((call) => call.command === 'app_update_check');
    expect(check?.args).toEqual({ endpoint: DESKTOP_MANIFEST_URL });
    expect(state().error).toBe('update manifest request failed with status: 500 Internal Server Error; update check failed (503)');
  });

  // The program's probe and the web manifest's read each meet the same outage.
  it('with the server gone, says so once, in the page\'s language', async () => {
    const fetch = vi.spyOn(globalThis, 'fetch').mockRejectedValue(new TypeError('Load failed'));
    const { ops, state } = operations();
    try {
      await ops.check();
    } finally {
      fetch.mockRestore();
    }
    expect(state().error).toBe('无法连接服务器');
  });

  it('offers a program update, and withdraws it when a later check finds none', async () => {
    standin.storage.put('app-updates', 'desktop/latest.json', '{}');
    const info = { version: '0.4.0', currentVersion: '0.3.0', notes: null, date: null };
    answers.app_update_check = info;
    const { ops, state } = operations();
    await ops.check();
    expect(state().app).toEqual({ phase: 'available', info });
    answers.app_update_check = null;
    await ops.check();
    expect(state().app).toEqual({ phase: 'idle' });
  });

  it('does nothing while another check runs, or in a development build', async () => {
    publishWeb(manifest);
    const { ops } = operations();
    await Promise.all([ops.check(), ops.check()]);
    expect(host.commands().filter((c) => c === 'web_update_status')).toHaveLength(2); // the check and its refresh after the install
    expect(installed).toHaveLength(1);

    host.calls.length = 0;
    answers.web_update_status = status({ dev: true });
    const dev = operations();
    await dev.ops.check();
    expect(host.commands()).toEqual(['web_update_status']);
    expect(WEB_MANIFEST_URL.startsWith(UPDATES_BASE_URL)).toBe(true);
  });

  it('puts a staged bundle found by the status straight into ready', async () => {
    answers.web_update_status = status({ staged: '0.14.2' });
    const { ops, state } = operations();
    await ops.refreshStatus();
    expect(state().web).toEqual({ phase: 'ready', version: '0.14.2' });
  });
});

describe('installApp', () => {
  const info = { version: '0.4.0', currentVersion: '0.3.0', notes: 'Fixes', date: null };

  it('reports the download from the channel and ends installed', async () => {
    const seen: unknown[] = [];
    answers.app_update_install = (args: { endpoint: string; onProgress: { onmessage: (m: unknown) => void } }) => {
      expect(args.endpoint).toBe(DESKTOP_MANIFEST_URL);
      for (const message of [
        { event: 'started', data: { total: 200 } },
        { event: 'progress', data: { downloaded: 120 } },
        { event: 'progress', data: { downloaded: 200 } },
        { event: 'finished' },
      ])
        args.onProgress.onmessage(message);
      return null;
    };
    const { store, ops, state } = operations();
    store.set(updatesAtom, { ...initialUpdates, app: { phase: 'available', info } });
    store.sub(updatesAtom, () => {
      const app = store.get(updatesAtom).app;
      if (app.phase === 'downloading') seen.push(app.progress);
    });
    await ops.installApp();
    expect(seen).toEqual([null, { downloaded: 120, total: 200 }, { downloaded: 200, total: 200 }]);
    expect(state().app).toEqual({ phase: 'installed', info });
  });

  it('goes back to available with the message when the install fails, and runs only when available', async () => {
    answers.app_update_install = { error: 'the update\u2019s signature is invalid' };
    const { store, ops, state } = operations();
    await ops.installApp();
    expect(host.commands()).not.toContain('app_update_install');
    store.set(updatesAtom, { ...initialUpdates, app: { phase: 'available', info } });
    await ops.installApp();
    expect(state().app).toEqual({ phase: 'available', info });
    expect(state().error).toBe('the update\u2019s signature is invalid');
  });
});

describe('downloadBundle', () => {
  it('reports a null total when the server gives no length', async () => {
    const server = createServer((_req, res) => {
      res.writeHead(200, { 'content-type': 'application/zip' }); // chunked: no content-length
      res.write(Buffer.alloc(1000, 1));
      setTimeout(() => res.end(Buffer.alloc(500, 2)), 10);
    });
    await new Promise<void>((resolve) => server.listen(0, '127.0.0.1', resolve));
    try {
      const reports: { downloaded: number; total: number | null }[] = [];
      const bytes = await downloadBundle(`http://127.0.0.1:${(server.address() as AddressInfo).port}/b.zip`, (p) => reports.push(p));
      expect(bytes.byteLength).toBe(1500);
      expect(reports.at(-1)).toEqual({ downloaded: 1500, total: null });
      expect(reports.every((p) => p.total === null && downloadPercent(p) === 0)).toBe(true);
    } finally {
      server.close();
    }
  });
});

describe('applyWebUpdate', () => {
  it('leaves the bundle staged while the user keeps unsaved input', async () => {
    registerGuard({ pending: () => true, ask: async () => false });
    await applyWebUpdate();
    expect(host.commands()).not.toContain('web_update_apply');
  });
});
