import { mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, test } from 'vitest';
import type { Page } from 'playwright-core';
import { startApp, storedSession, type OpenOptions } from './appPages';
import { openFirstScreen, rootMarkup, WINDOW_SIZE, waitForLiveSignIn } from './firstScreenPage';

let app: Awaited<ReturnType<typeof startApp>>;

beforeAll(async () => {
  app = await startApp();
});
afterAll(() => app?.close());

// The entry's script: refused, the page is what the document alone draws.
const ENTRY = '**/assets/index-*.js';

const copyShown = (page: Page) =>
  page.evaluate(() => {
    const copy = document.getElementById('cv-first-screen');
    return copy !== null && getComputedStyle(copy).display !== 'none';
  });

/** Waits until what the document draws has its fonts and pictures. */
const settled = (page: Page) =>
  page.evaluate(async () => {
    await document.fonts.ready;
    await Promise.all(Array.from(document.images, (image) => image.decode().catch(() => undefined)));
  });

describe("the document's copy of the sign-in page", () => {
  test('is the sign-in page as the application draws it (npm run first-screen writes it anew)', async () => {
    const { page, errors, close } = await openFirstScreen(app);
    await waitForLiveSignIn(page);
    const { html, problems } = await rootMarkup(page);
    expect(problems).toEqual([]);
    await expect(html + '\n').toMatchFileSnapshot('../../first-screen.html');
    expect(errors).toEqual([]);
    await close();
  });

  test.each<{ scheme: string; storage: Record<string, string> }>([
    { scheme: 'dark', storage: {} },
    { scheme: 'light', storage: { 'corvane-theme': JSON.stringify('light') } },
  ])('is the window’s screen before any script runs, and the page that replaces it looks the same ($scheme)', async ({ scheme, storage }) => {
    const before = await openFirstScreen(app, { refused: ENTRY, storage });
    await before.page.locator('#cv-first-screen .rk-auth').waitFor();
    expect(await copyShown(before.page)).toBe(true);
    await settled(before.page);
    const drawnByDocument = await before.page.screenshot({ animations: 'disabled' });
    // The copy takes no input: a click on its field focuses nothing.
    const field = (await before.page.locator('#cv-first-screen input[type=email]').boundingBox())!;
    await before.page.mouse.click(field.x + field.width / 2, field.y + field.height / 2);
    expect(await before.page.evaluate(() => document.activeElement === document.body)).toBe(true);
    await before.close();

    const after = await openFirstScreen(app, { storage });
    await waitForLiveSignIn(after.page);
    await settled(after.page);
    const drawnByApplication = await after.page.screenshot({ animations: 'disabled' });
    if (!drawnByDocument.equals(drawnByApplication)) {
      const folder = join(import.meta.dirname, '../../../build/test-results/first-screen', scheme);
      mkdirSync(folder, { recursive: true });
      writeFileSync(join(folder, 'document.png'), drawnByDocument);
      writeFileSync(join(folder, 'application.png'), drawnByApplication);
    }
    expect(drawnByDocument.equals(drawnByApplication), 'the two pictures are in build/test-results/first-screen').toBe(true);

    // One sign-in page is left, and it is the application's.
    expect(await after.page.locator('.rk-auth').count()).toBe(1);
    await after.page.locator('#auth-email input').fill('ada@example.test');
    expect(await after.page.locator('#auth-email').evaluate((field) => (field as HTMLInputElement).value)).toBe('ada@example.test');
    expect(after.errors).toEqual([]);
    await after.close();
  });

  test('goes when the application’s script cannot be loaded, and the splash beneath it shows', async () => {
    const { page, close } = await openFirstScreen(app, { refused: '**/assets/boot-*.js' });
    await page.waitForFunction(() => !document.getElementById('cv-first-screen'));
    expect(await page.locator('.cv-splash').isVisible()).toBe(true);
    await close();
  });

  test.each<{ name: string; options: OpenOptions; shows: string }>([
    { name: 'a stored session', options: { desktop: true, storage: { 'corvane-auth': storedSession() } }, shows: 'ix-application' },
    { name: 'English as the stored language', options: { desktop: true, storage: { 'corvane-locale': 'en' } }, shows: 'text=Welcome back' },
    { name: 'a plain browser', options: {}, shows: 'text=欢迎回来' },
  ])('is not shown with $name, and leaves the document once the page starts', async ({ options, shows }) => {
    const before = await app.open({ ...options, refused: ENTRY, context: { viewport: WINDOW_SIZE } });
    await before.page.locator('.cv-splash').waitFor();
    expect(await copyShown(before.page)).toBe(false);
    await before.close();

    const after = await app.open({ ...options, context: { viewport: WINDOW_SIZE } });
    await after.page.locator(shows).first().waitFor();
    await after.page.waitForFunction(() => !document.getElementById('cv-first-screen'));
    expect(after.errors).toEqual([]);
    await after.close();
  });
});
