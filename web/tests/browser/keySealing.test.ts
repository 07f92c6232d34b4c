// The key sealing in Chromium's Web Crypto, bundled the way the application is: the RFC 9180
// vector, and a key sealed in the page that the worker's opener (node:crypto) opens here.
import { createECDH } from 'node:crypto';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { createServer, type Server } from 'node:http';
import type { AddressInfo } from 'node:net';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import type { Browser, Page } from 'playwright-core';
import { build } from 'vite';
import { afterAll, beforeAll, expect, test } from 'vitest';
import { openBase } from '../../standin/hpkeOpener';
import { RFC9180_P256_BASE as V } from '../fixtures/hpkeVector';
import { launchChromium } from './chromium';

type Sealing = typeof import('../../src/workers/keySealing') & typeof import('../../src/workers/codec');
declare global {
  interface Window {
    corvaneSealing: Sealing;
  }
}

let outDir: string;
let server: Server;
let browser: Browser;
let page: Page;

beforeAll(async () => {
  outDir = mkdtempSync(join(tmpdir(), 'corvane-sealing-'));
  await build({
    configFile: false,
    root: join(import.meta.dirname, '../..'),
    logLevel: 'silent',
    build: { outDir, write: true, minify: false, lib: { entry: join(import.meta.dirname, 'fixtures/keySealingEntry.ts'), formats: ['es'], fileName: () => 'sealing.js' } },
  });
  const script = readFileSync(join(outDir, 'sealing.js'));
  // Loopback is a secure context, so Web Crypto is there as on the desktop.
  server = createServer((request, response) => {
    if (request.url === '/sealing.js') {
      response.writeHead(200, { 'Content-Type': 'text/javascript' });
      response.end(script);
    } else {
      response.writeHead(200, { 'Content-Type': 'text/html' });
      response.end('<!doctype html><script type="module" src="/sealing.js"></script>');
    }
  });
  await new Promise<void>((resolve) => server.listen(0, '127.0.0.1', resolve));
  browser = await launchChromium();
  page = await browser.newPage();
  await page.goto(`http://127.0.0.1:${(server.address() as AddressInfo).port}/`);
  await page.waitForFunction(() => 'corvaneSealing' in window);
});

afterAll(async () => {
  await browser?.close();
  await new Promise((resolve) => server?.close(resolve));
  if (outDir) rmSync(outDir, { recursive: true, force: true });
});

test('the RFC 9180 A.3.1 vector through the bundled suite', async () => {
  const result = await page.evaluate(async (v) => {
    const s = window.corvaneSealing;
    const hex = (h: string) => Uint8Array.from(h.match(/../g) ?? [], (b) => parseInt(b, 16)).buffer;
    const toHex = (b: ArrayBuffer) => Array.from(new Uint8Array(b), (x) => x.toString(16).padStart(2, '0')).join('');
    const recipientPublicKey = await s.importWorkerKey(s.base64UrlEncode(new Uint8Array(hex(v.pkRm))));
    const ekm = await s.keyRelaySuite.kem.deriveKeyPair(hex(v.ikmE));
    const sender = await s.keyRelaySuite.createSenderContext({ recipientPublicKey, info: hex(v.info), ekm });
    const first = v.encryptions[0]!;
    return { enc: toHex(sender.enc), ct: toHex(await sender.seal(hex(v.pt), hex(first.aad))) };
  }, V);
  expect(result).toEqual({ enc: V.enc, ct: V.encryptions[0].ct });
});

test('a key sealed in the page opens with the worker key, only for its worker and engine', async () => {
  const worker = createECDH('prime256v1');
  worker.generateKeys();
  const key = 'sk-ant-页面-0001';
  // Padded, as a worker may publish it.
  const publicKey = `${worker.getPublicKey().toString('base64url')}=`;
  const sealed = await page.evaluate(
    ([pk, k]) => window.corvaneSealing.sealApiKey(pk!, 'w1', 'codex', k!),
    [publicKey, key],
  );
  const enc = Buffer.from(sealed.enc, 'base64url');
  const ct = Buffer.from(sealed.ct, 'base64url');
  expect([enc.length, ct.length]).toEqual([65, Buffer.byteLength(key) + 16]);
  expect(openBase(enc, worker, Buffer.from('corvane-api-key-v1\nw1\ncodex'), ct).toString('utf8')).toBe(key);
  expect(() => openBase(enc, worker, Buffer.from('corvane-api-key-v1\nw2\ncodex'), ct)).toThrow();
  expect(await page.evaluate((pk) => window.corvaneSealing.workerFingerprint(pk), publicKey)).toMatch(/^([A-Z2-7]{4}-){3}[A-Z2-7]{4}$/);
});
