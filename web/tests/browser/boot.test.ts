import { afterAll, beforeAll, describe, expect, test } from 'vitest';
import type { Browser, BrowserContext, Page } from 'playwright-core';
import { launchChromium } from './chromium';
import { serveDist } from './serveDist';

let browser: Browser;
let site: Awaited<ReturnType<typeof serveDist>>;

beforeAll(async () => {
  site = await serveDist();
  browser = await launchChromium();
});
afterAll(async () => {
  await browser?.close();
  await site?.close();
});

/** A session as the backend client keeps it, valid for an hour, so no backend is asked. */
function storedSession() {
  const now = Math.floor(Date.now() / 1000);
  return JSON.stringify({
    access_token: 'header.payload.signature',
    token_type: 'bearer',
    expires_in: 3600,
    expires_at: now + 3600,
    refresh_token: 'refresh',
    user: { id: 'u1', aud: 'authenticated', role: 'authenticated', email: 'ada@example.test', app_metadata: {}, user_metadata: {}, created_at: '2026-01-01T00:00:00Z' },
  });
}

async function openPage(storage: Record<string, string>, hash = '', options: Parameters<Browser['newContext']>[0] = {}) {
  const context: BrowserContext = await browser.newContext(options);
  await context.addInitScript((entries) => {
    if (sessionStorage.getItem('seeded')) return;
    sessionStorage.setItem('seeded', '1');
    for (const [key, value] of Object.entries(entries)) localStorage.setItem(key, value);
  }, storage);
  const page: Page = await context.newPage();
  const errors: string[] = [];
  page.on('pageerror', (error) => errors.push(error.message));
  page.on('console', (message) => {
    if (message.type() === 'error' && /Content Security Policy/i.test(message.text())) errors.push(message.text());
  });
  await page.goto(site.url + hash);
  return { page, errors, close: () => context.close() };
}

const rootAttribute = (page: Page, name: string) => page.evaluate((n) => document.documentElement.getAttribute(n), name);

describe('the built application in chromium', () => {
  test('boots to the sign-in page in Chinese, dark, with the browser chrome', async () => {
    const { page, errors, close } = await openPage({});
    await page.getByText('欢迎回来').waitFor();
    expect(await page.title()).toBe('VORN Corvane');
    expect(await rootAttribute(page, 'lang')).toBe('zh-CN');
    expect(await rootAttribute(page, 'data-corvane-scheme')).toBe('dark');
    expect(await rootAttribute(page, 'data-ix-color-schema')).toBe('dark');
    expect(await rootAttribute(page, 'data-window-chrome')).toBe('browser');
    // The inline style of the page applies under the policy only through its nonce.
    expect(await page.evaluate(() => getComputedStyle(document.body).margin)).toBe('0px');
    expect(errors).toEqual([]);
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
