import { afterAll, beforeAll, describe, expect, test } from 'vitest';
import type { Page } from 'playwright-core';
import { rootAttribute, startApp, storedSession, type OpenOptions } from './appPages';

let app: Awaited<ReturnType<typeof startApp>>;

beforeAll(async () => {
  app = await startApp();
});
afterAll(() => app?.close());

const openPage = (storage: Record<string, string>, hash = '', context: OpenOptions['context'] = {}) => app.open({ storage, hash, context });

/** The scripts the page has fetched so far, by file name. */
const scriptsOf = (page: Page) =>
  page.evaluate(() =>
    performance
      .getEntriesByType('resource')
      .map((entry) => new URL(entry.name).pathname)
      .filter((path) => path.endsWith('.js'))
      .map((path) => path.slice(path.lastIndexOf('/') + 1)),
  );

describe('the built application in chromium', () => {
  test('boots to the sign-in page in Chinese, dark, with the browser chrome', async () => {
    const { page, errors, close } = await openPage({});
    await page.getByText('欢迎回来').waitFor();
    expect(await page.title()).toBe('VORN Corvane');
    expect(await rootAttribute(page, 'lang')).toBe('zh-CN');
    expect(await rootAttribute(page, 'data-corvane-scheme')).toBe('dark');
    expect(await rootAttribute(page, 'data-ix-color-schema')).toBe('dark');
    expect(await rootAttribute(page, 'data-window-chrome')).toBe('browser');
    // The inline style of the page applies under the host's policy.
    expect(await page.evaluate(() => getComputedStyle(document.body).margin)).toBe('0px');
    expect(errors).toEqual([]);
    await close();
  });

  test('the sign-in page comes without the backend client, the English table or the signed-in pages', async () => {
    const { page, errors, close } = await openPage({});
    await page.getByText('欢迎回来').waitFor();
    // The entry and the chunks it starts the application with hold neither.
    const scripts = await page.evaluate(() => performance.getEntriesByType('resource').map((entry) => entry.name).filter((url) => url.endsWith('.js')));
    expect(scripts.some((url) => /\/boot-[^/]+\.js$/.test(url))).toBe(true);
    for (const url of scripts) {
      const source = await (await page.request.get(url)).text();
      expect(source).not.toContain('GoTrueClient');
      expect(source).not.toContain('Welcome back');
    }
    // The backend client comes when the page signs in or up, the signed-in pages after that.
    await new Promise((done) => setTimeout(done, 500));
    expect((await scriptsOf(page)).filter((name) => /^(backendClient|en|SignedInRoutes|keySealing)-/.test(name))).toEqual([]);

    await page.locator('#auth-lang-btn').click();
    await page.getByText('Welcome back').waitFor();
    expect(await scriptsOf(page)).toContainEqual(expect.stringMatching(/^en-/));
    expect(errors).toEqual([]);
    await close();
  });

  test('the pictures the sign-in page draws are preloaded by the page, so it is drawn whole at once', async () => {
    const { page, errors, close } = await openPage({});
    await page.locator('.rk-auth__orb').waitFor({ state: 'attached' });
    const drawn = await page.evaluate(() =>
      [...document.querySelectorAll('.rk-auth *')]
        .flatMap((element) => [...getComputedStyle(element).backgroundImage.matchAll(/url\("([^"]+)"\)/g)].map((m) => m[1]!))
        .filter((url) => !url.startsWith('data:'))
        .map((url) => new URL(url).pathname),
    );
    const preloaded = await page.evaluate(() =>
      [...document.querySelectorAll<HTMLLinkElement>('head link[rel=preload][as=image]')].map((link) => new URL(link.href).pathname),
    );
    expect(drawn).toContainEqual(expect.stringMatching(/^\/assets\/auth-orb-.*\.svg$/));
    expect(preloaded).toEqual(expect.arrayContaining(drawn));
    expect(errors).toEqual([]);
    await close();
  });

  test('a stored session opens the signed-in routes without showing the sign-in page first', async () => {
    // Notes every text the page shows, from before its first render.
    const initScript = `new MutationObserver(() => { if (document.body?.innerText.includes('欢迎回来')) window.sawSignIn = true; })
      .observe(document, { childList: true, subtree: true, characterData: true });`;
    const { page, close } = await app.open({ storage: { 'corvane-auth': storedSession() }, initScript });
    await page.locator('#dash-new-job-btn').waitFor();
    expect(await page.evaluate(() => (window as { sawSignIn?: boolean }).sawSignIn ?? false)).toBe(false);
    // Again with the style sheet arriving after the body is parsed, as on a loaded machine: the
    // document's copy of the sign-in page stays hidden all the same.
    await page.context().route('**/assets/*.css', async (route) => {
      await new Promise((done) => setTimeout(done, 1000));
      await route.continue();
    });
    await page.reload();
    await page.locator('#dash-new-job-btn').waitFor();
    expect(await page.evaluate(() => (window as { sawSignIn?: boolean }).sawSignIn ?? false)).toBe(false);
    await close();
  });

  test('a stored "fr" starts in Chinese; "system" without a stated preference turns light', async () => {
    const { page, close } = await openPage({ 'corvane-locale': 'fr', 'corvane-theme': '"system"' }, '', { colorScheme: 'no-preference' });
    await page.getByText('欢迎回来').waitFor();
    expect(await rootAttribute(page, 'lang')).toBe('zh-CN');
    expect(await rootAttribute(page, 'data-corvane-scheme')).toBe('light');
    await close();
  });

  test('a select box takes no typing, opens on Space, and its header follows the language', async () => {
    const { page, errors, close } = await openPage({ 'corvane-auth': storedSession() }, '#/settings');
    const select = page.locator('#settings-lang-select');
    const input = select.locator('input').first();
    await input.waitFor();
    await expect.poll(() => input.evaluate((el: HTMLInputElement) => el.readOnly)).toBe(true);
    const before = await input.inputValue();
    expect(before).toBe('简体中文');

    await input.focus();
    await page.keyboard.type('abc');
    await page.keyboard.press('Backspace');
    await page.keyboard.press('Delete');
    expect(await input.inputValue()).toBe(before);
    expect(await select.evaluate((el) => (el as HTMLElement & { i18nSelectListHeader: string }).i18nSelectListHeader)).toBe('请选择');

    await page.keyboard.press('Space');
    const english = page.locator('ix-select-item[value="en"]');
    await english.waitFor({ state: 'visible' });
    await english.click();
    await expect.poll(() => rootAttribute(page, 'lang')).toBe('en');
    expect(await page.title()).toBe('VORN Corvane');
    await expect
      .poll(() => select.evaluate((el) => (el as HTMLElement & { i18nSelectListHeader: string }).i18nSelectListHeader))
      .toBe('Select an option');
    expect(await page.evaluate(() => localStorage.getItem('corvane-locale'))).toBe('en');
    expect(errors).toEqual([]);
    await close();
  });
});
