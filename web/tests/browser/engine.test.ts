// The engine in Chromium, bundled by the application's own build configuration and served
// under the host's policy: the module's file arrives as a hashed asset of type
// application/wasm, and a preview in the page equals the native engine's.
import { spawnSync } from 'node:child_process';
import { readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import type { Browser } from 'playwright-core';
import { afterAll, beforeAll, expect, test } from 'vitest';
import { launchChromium } from './chromium';
import { buildEnginePage } from './enginePage';
import { serveDist } from './serveDist';

const ROOT = join(import.meta.dirname, '../../..');

let enginePage: Awaited<ReturnType<typeof buildEnginePage>>;
let outDir: string;
let site: Awaited<ReturnType<typeof serveDist>>;
let browser: Browser;

beforeAll(async () => {
  enginePage = await buildEnginePage();
  outDir = enginePage.dir;
  site = await serveDist(outDir);
  browser = await launchChromium();
});

afterAll(async () => {
  await browser?.close();
  await site?.close();
  enginePage?.remove();
});

test('the page loads the engine under the policy and previews a fixture as the native engine does', async () => {
  const doc = readFileSync(join(ROOT, 'quote/tests/fixtures/cabinet.json'), 'utf8');
  const file = join(outDir, 'cabinet.json');
  writeFileSync(file, JSON.stringify(JSON.parse(doc)));
  const native = spawnSync(join(ROOT, 'build/quote/quote_cli'),
    ['preview', file, '--number', 'QT-2025-0001', '--date', '2025-03-01', '--locale', 'en', '--interactive'], { encoding: 'utf8' });
  expect(native.status).toBe(0);

  const page = await browser.newPage();
  const problems: string[] = [];
  page.on('pageerror', (error) => problems.push(error.message));
  page.on('console', (message) => {
    if (message.type() === 'error') problems.push(message.text());
  });
  const wasmTypes: [string, string | undefined][] = [];
  page.on('response', (response) => {
    if (response.url().endsWith('.wasm')) wasmTypes.push([new URL(response.url()).pathname, response.headers()['content-type']]);
  });
  await page.goto(site.url);
  await page.waitForFunction(() => 'corvaneEngine' in window);

  const result = await page.evaluate(async (text) => {
    const binding = window.corvaneEngine;
    const engine = await binding.loadQuoteEngine();
    const again = await binding.loadQuoteEngine();
    return { same: engine === again, preview: binding.previewQuotation(engine, JSON.parse(text), 'QT-2025-0001', '2025-03-01', 'en', true) };
  }, doc);

  expect(result.same).toBe(true);
  expect(result.preview).toEqual(JSON.parse(native.stdout));
  expect(wasmTypes).toEqual([[expect.stringMatching(/^\/assets\/corvane_quote_bg-[\w-]+\.wasm$/), 'application/wasm']]);
  expect(problems).toEqual([]);
  await page.close();
});
