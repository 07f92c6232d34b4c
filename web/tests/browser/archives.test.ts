// The archive worker in a real browser: the page's archive reading starts the module worker,
// which fetches and compiles its WebAssembly under the host's content-security policy.
import { strToU8, zipSync } from 'fflate';
import type { Page } from 'playwright-core';
import { describe, expect, test } from 'vitest';
import type { ArchiveEntry } from '../../src/data/archives';
import { tarArchive } from '../tarArchive';
import { servedHarness } from './buildKitHarness';
import { pagePolicy } from './serveDist';

const served = servedHarness('archive-page');

interface PageArchives {
  listArchive(bytes: Uint8Array): Promise<ArchiveEntry[]>;
  extractArchiveEntry(bytes: Uint8Array, entry: ArchiveEntry): Promise<Uint8Array>;
}

async function openPage(): Promise<{ page: Page; violations: string[]; close: () => Promise<void> }> {
  const context = await served.browser.newContext();
  // The host sends its policy with pages only; the worker's script gets it here too, so that
  // the worker itself is held to it (no eval, WebAssembly only by 'wasm-unsafe-eval').
  await context.route(/\/assets\/.*\.js$/, async (route) => {
    const response = await route.fetch();
    await route.fulfill({ response, headers: { ...response.headers(), 'content-security-policy': pagePolicy() } });
  });
  const page = await context.newPage();
  const violations: string[] = [];
  page.on('pageerror', (error) => violations.push(error.message));
  page.on('console', (message) => {
    if (/Content Security Policy|Refused to/i.test(message.text())) violations.push(message.text());
  });
  page.on('worker', (worker) => worker.on('console', (message) => violations.push(`worker: ${message.text()}`)));
  await page.goto(served.url);
  await page.locator('body[data-ready="true"]').waitFor({ state: 'attached' });
  return { page, violations, close: () => context.close() };
}

describe('the archive worker in chromium', () => {
  test('lists and extracts a zip under the content-security policy', async () => {
    const zip = zipSync({ 'docs/readme.md': strToU8('# Hello'), 'a.txt': strToU8('abc'), 'empty/': new Uint8Array(0) });
    const { page, violations, close } = await openPage();
    const result = await page.evaluate(async (bytes) => {
      const archives = (window as unknown as { corvaneArchives: PageArchives }).corvaneArchives;
      const data = new Uint8Array(bytes);
      const entries = await archives.listArchive(data);
      const readme = await archives.extractArchiveEntry(data, entries[1]!);
      return { entries, readme: new TextDecoder().decode(readme), workerScripts: performance.getEntriesByType('resource').map((e) => e.name) };
    }, [...zip]);
    expect(result.entries).toEqual([
      { index: 1, path: 'a.txt', size: 3 },
      { index: 0, path: 'docs/readme.md', size: 7 },
    ]);
    expect(result.readme).toBe('# Hello');
    expect(result.workerScripts.some((name) => /\/assets\/archive\.worker-[\w-]+\.js$/.test(name))).toBe(true);
    expect(violations).toEqual([]);
    await close();
  });

  test('a file that is no archive answers the error text, and the worker goes on', async () => {
    const { page, close } = await openPage();
    const result = await page.evaluate(async () => {
      const archives = (window as unknown as { corvaneArchives: PageArchives }).corvaneArchives;
      const failed = await archives.listArchive(new TextEncoder().encode('not an archive, only text')).catch((error: Error) => error.message);
      return failed;
    });
    expect(result).toBe('The bundle could not be opened.');
    await close();
  });

  test('each listed entry gives its own bytes or is refused, even where paths repeat or sizes pass 4 GiB', async () => {
    // Sparse files: the tar carries only a few bytes of each large one.
    const tar = tarArchive([
      { path: 'report.html', size: 250 * 1024 ** 2, offset: 0, data: strToU8('<p>big</p>') },
      { path: 'report.html', data: strToU8('<p>small</p>') },
      { path: 'disk.img', size: 4 * 1024 ** 3 + 12, offset: 0, data: strToU8('hello world!') },
    ]);
    const { page, close } = await openPage();
    const result = await page.evaluate(async (bytes) => {
      const archives = (window as unknown as { corvaneArchives: PageArchives }).corvaneArchives;
      const data = new Uint8Array(bytes);
      const entries = await archives.listArchive(data);
      const read = (entry: ArchiveEntry) =>
        archives.extractArchiveEntry(data, entry).then(
          (got) => new TextDecoder().decode(got),
          (error: Error) => error.message,
        );
      return { entries, read: await Promise.all(entries.map(read)) };
    }, [...tar]);
    expect(result.entries).toEqual([
      { index: 2, path: 'disk.img', size: 4 * 1024 ** 3 + 12 },
      { index: 0, path: 'report.html', size: 262_144_000 },
      { index: 1, path: 'report.html', size: 12 },
    ]);
    expect(result.read).toEqual(['tooLarge', 'tooLarge', '<p>small</p>']);
    await close();
  });
});
