import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import type { Browser, BrowserContext, Page } from 'playwright-core';
import { afterAll, beforeAll } from 'vitest';
import { build } from 'vite';
import { harnessPage } from '../harnessPage';
import { launchChromium } from './chromium';
import { serveDist } from './serveDist';

/**
 * Builds a harness page (a folder beside this file holding its script; tests/harnessPage.ts
 * gives it its index.html) with the application's own build settings into a temporary folder;
 * `remove` deletes it again.
 */
export async function buildHarness(folder: string): Promise<{ dir: string; remove: () => void }> {
  const dir = mkdtempSync(join(tmpdir(), `corvane-${folder}-`));
  // A warning of the bundler is a fault of the page or of the code it takes in, so it fails the
  // build instead of scrolling past in the test output.
  const warnings: string[] = [];
  await build({
    configFile: join(import.meta.dirname, '../../vite.config.ts'),
    root: join(import.meta.dirname, folder),
    logLevel: 'warn',
    plugins: [harnessPage()],
    build: {
      outDir: dir,
      emptyOutDir: true,
      chunkSizeWarningLimit: 8192,
      rolldownOptions: { onwarn: (warning) => void warnings.push(warning.message) },
    },
  });
  if (warnings.length > 0) {
    rmSync(dir, { recursive: true, force: true });
    throw new Error(`the ${folder} page's build warned:\n${warnings.join('\n')}`);
  }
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

/**
 * Opens the served harness page in a context of its own and waits until the page says it is
 * ready; `problems` collects its uncaught errors and every refusal of the content-security policy.
 */
export async function openHarness(
  served: { browser: Browser; url: string },
  options: Parameters<Browser['newContext']>[0],
): Promise<{ context: BrowserContext; page: Page; problems: string[] }> {
  const context = await served.browser.newContext(options);
  const page = await context.newPage();
  const problems: string[] = [];
  page.on('pageerror', (error) => problems.push(error.message));
  page.on('console', (message) => {
    if (/Content Security Policy|Refused to|EvalError/i.test(message.text())) problems.push(message.text());
  });
  await page.goto(served.url);
  await page.locator('body[data-ready="true"]').waitFor({ state: 'attached' });
  return { context, page, problems };
}
