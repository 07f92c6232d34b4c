import { afterAll, beforeAll, describe, expect, test } from 'vitest';
import { rootAttribute, startApp, storedSession, type OpenOptions } from './appPages';

let app: Awaited<ReturnType<typeof startApp>>;

beforeAll(async () => {
  app = await startApp();
});
afterAll(() => app?.close());

const openPage = (storage: Record<string, string>, hash = '', context: OpenOptions['context'] = {}) => app.open({ storage, hash, context });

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
