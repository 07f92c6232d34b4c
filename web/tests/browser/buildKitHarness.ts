import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import type { Browser } from 'playwright-core';
import { afterAll, beforeAll } from 'vitest';
import { build } from 'vite';
import { launchChromium } from './chromium';
import { serveDist } from './serveDist';

/**
 * Builds a harness page (a folder beside this file holding an index.html) with the
 * application's own build settings into a temporary folder; `remove` deletes it again.
 */
export async function buildHarness(folder: string): Promise<{ dir: string; remove: () => void }> {
  const dir = mkdtempSync(join(tmpdir(), `corvane-${folder}-`));
  await build({
    configFile: join(import.meta.dirname, '../../vite.config.ts'),
    root: join(import.meta.dirname, folder),
    logLevel: 'warn',
    build: { outDir: dir, emptyOutDir: true, chunkSizeWarningLimit: 8192 },
  });
  return { dir, remove: () => rmSync(dir, { recursive: true, force: true }) };
}

/** The kit harness page. */
export const buildKitHarness = () => buildHarness('kit');

/**
 * For one test file: builds the harness page, serves it as the host serves the application
 * (fresh nonces, the content-security policy) and starts chromium; all three end with the file.
 * The fields are filled before the first test runs.
 */
export function servedHarness(folder: string, browserOptions?: Parameters<typeof launchChromium>[0]): { browser: Browser; url: string } {
  const served = {} as { browser: Browser; url: string };
  let harness: Awaited<ReturnType<typeof buildHarness>> | undefined;
  let site: Awaited<ReturnType<typeof serveDist>> | undefined;
  beforeAll(async () => {
    harness = await buildHarness(folder);
    site = await serveDist(harness.dir);
    served.url = site.url;
    served.browser = await launchChromium(browserOptions);
  }, 120_000);
  afterAll(async () => {
    await served.browser?.close();
    await site?.close();
    harness?.remove();
  });
  return served;
}
