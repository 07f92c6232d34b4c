import { afterAll, beforeAll, describe, expect, test } from 'vitest';
import type { Page } from 'playwright-core';
import { rootAttribute, startApp, storedSession, type OpenOptions } from './appPages';

let app: Awaited<ReturnType<typeof startApp>>;

beforeAll(async () => {
  app = await startApp();
});
afterAll(() => app?.close());

const MAC = 'Mozilla/5.0 (Macintosh; Intel Mac OS X 14_5) AppleWebKit/605.1.15 (KHTML, like Gecko)';

function signedIn(options: OpenOptions = {}) {
  return app.open({ hash: '#/', ...options, storage: { 'corvane-auth': storedSession(), ...options.storage } });
}

const menuExpanded = (page: Page) => page.locator('#side-menu').evaluate((menu) => (menu as HTMLElement & { expand: boolean }).expand);

async function menuReady(page: Page) {
  await page.locator('#menu-pin-toggle').waitFor();
  await page.waitForFunction(() => !!document.getElementById('side-menu')?.shadowRoot?.querySelector('style[data-rk]'));
}

describe('side menu', () => {
  test('expands at once on hover and collapses 150 ms after the pointer left', async () => {
    const { page, errors, close } = await signedIn();
    await menuReady(page);
    await page.mouse.move(900, 500);
    expect(await menuExpanded(page)).toBe(false);

    await page.locator('#menu-jobs').hover();
    await expect.poll(() => menuExpanded(page)).toBe(true);

    // Measure in the page: from the moment the pointer leaves to the moment the menu collapses.
    await page.evaluate(() => {
      const menu = document.getElementById('side-menu') as HTMLElement & { expand: boolean };
      const times: { left?: number; collapsed?: number } = {};
      (window as unknown as { menuTimes: typeof times }).menuTimes = times;
      menu.addEventListener('mouseleave', () => (times.left = performance.now()), { once: true });
      const watch = () => {
        if (!menu.expand) times.collapsed = performance.now();
        else requestAnimationFrame(watch);
      };
      requestAnimationFrame(watch);
    });
    await page.mouse.move(900, 500);
    await expect
      .poll(() => page.evaluate(() => (window as unknown as { menuTimes: { collapsed?: number } }).menuTimes.collapsed))
      .toBeTypeOf('number');
    const { left, collapsed } = await page.evaluate(() => (window as unknown as { menuTimes: { left: number; collapsed: number } }).menuTimes);
    expect(collapsed - left).toBeGreaterThanOrEqual(140);
    expect(collapsed - left).toBeLessThan(1000);
    expect(errors).toEqual([]);
    await close();
  });

  test('re-entering within 150 ms keeps it open', async () => {
    const { page, close } = await signedIn();
    await menuReady(page);
    await page.locator('#menu-jobs').hover();
    await expect.poll(() => menuExpanded(page)).toBe(true);
    await page.mouse.move(900, 500);
    await page.locator('#menu-jobs').hover();
    await page.waitForTimeout(400);
    expect(await menuExpanded(page)).toBe(true);
    await close();
  });

  test('pinning keeps it open, and survives a reload', async () => {
    const { page, close } = await signedIn();
    await menuReady(page);
    await page.locator('#menu-pin-toggle').click();
    await page.mouse.move(900, 500);
    await page.waitForTimeout(400);
    expect(await menuExpanded(page)).toBe(true);
    expect(await page.evaluate(() => localStorage.getItem('corvane-menu-pinned'))).toBe('true');

    await page.reload();
    await menuReady(page);
    await page.mouse.move(900, 500);
    await expect.poll(() => menuExpanded(page)).toBe(true);
    expect(await page.locator('#menu-pin-toggle').evaluate((item) => (item as HTMLElement & { label: string }).label)).toBe('取消固定');
    await close();
  });
});

describe('header menus', () => {
  test('the theme and language menus apply and keep the choice', async () => {
    const { page, errors, close } = await signedIn({ desktop: true });
    await page.locator('#header-theme-btn').click();
    await page.locator('#header-theme-light').click();
    await expect.poll(() => rootAttribute(page, 'data-corvane-scheme')).toBe('light');
    expect(await rootAttribute(page, 'data-ix-color-schema')).toBe('light');
    expect(await page.evaluate(() => localStorage.getItem('corvane-theme'))).toBe('"light"');

    await page.locator('#header-lang-btn').click();
    await page.locator('#header-lang-en').click();
    await expect.poll(() => rootAttribute(page, 'lang')).toBe('en');
    expect(await page.locator('#menu-jobs').evaluate((item) => (item as HTMLElement & { label: string }).label)).toBe('Jobs');
    expect(errors).toEqual([]);
    await close();
  });
});

describe('window chrome', () => {
  test.each([
    { where: 'a browser', desktop: undefined, userAgent: undefined, chrome: 'browser', captions: false },
    { where: 'the desktop elsewhere', desktop: true, userAgent: undefined, chrome: 'frameless', captions: true },
    { where: 'the desktop on macOS', desktop: true, userAgent: MAC, chrome: 'overlay', captions: false },
  ] as const)('in $where the chrome is $chrome; caption buttons: $captions', async ({ desktop, userAgent, chrome, captions }) => {
    const { page, errors, close } = await signedIn({ desktop, context: userAgent ? { userAgent } : {} });
    await page.locator('#menu-pin-toggle').waitFor();
    expect(await rootAttribute(page, 'data-window-chrome')).toBe(chrome);
    expect(await page.locator('.rk-window-controls').count()).toBe(captions ? 1 : 0);
    expect(errors).toEqual([]);
    await close();
  });

  test('the caption buttons operate the window and follow its maximized state', async () => {
    const { page, close } = await signedIn({ desktop: true });
    const maximize = page.locator('#window-maximize-btn');
    await expect.poll(() => maximize.getAttribute('aria-label')).toBe('最大化');
    await maximize.click();
    await expect.poll(() => maximize.getAttribute('aria-label')).toBe('还原');
    await page.locator('#window-minimize-btn').click();
    await page.locator('#window-close-btn').click();
    const host = () => page.evaluate(() => (window as unknown as { __fakeHost: { maximized: boolean; minimized: boolean; closed: boolean } }).__fakeHost);
    await expect.poll(host).toMatchObject({ maximized: true, minimized: true, closed: true });
    // The window's own buttons sit over the header, which leaves room for them.
    const header = await page.locator('ix-application-header').evaluate((el) => getComputedStyle(el).paddingRight);
    expect(parseFloat(header)).toBeGreaterThanOrEqual(3 * 46);
    await close();
  });

  test('the header moves the window, its controls do not', async () => {
    const { page, close } = await signedIn({ desktop: true });
    await page.locator('#header-theme-btn').waitFor();
    const drags = () => page.evaluate(() => (window as unknown as { __fakeHost: { commands(): string[] } }).__fakeHost.commands().filter((c) => c === 'window.start_dragging').length);
    for (const control of ['#header-lang-btn', '#header-theme-btn', '#header-avatar']) {
      await page.locator(control).click();
      await page.keyboard.press('Escape');
    }
    expect(await drags()).toBe(0);
    const header = await page.locator('ix-application-header').boundingBox();
    await page.mouse.move(header!.x + header!.width / 2, header!.y + header!.height / 2);
    await page.mouse.down();
    await page.mouse.up();
    await expect.poll(drags).toBe(1);
    await close();
  });

  test('the drag strip shows over the sign-in page on the desktop only', async () => {
    for (const desktop of [undefined, true] as const) {
      const { page, close } = await app.open({ desktop });
      await page.getByText('欢迎回来').waitFor();
      // The application's own page, once the document's copy of it (which draws a strip of its own) has gone.
      await page.waitForFunction(() => !document.getElementById('cv-first-screen'));
      expect(await page.locator('.rk-window-strip[data-corvane-drag-region]').count()).toBe(desktop ? 1 : 0);
      await close();
    }
  });
});

describe('stylesheet', () => {
  const token = (page: Page, name: string) => page.evaluate((n) => getComputedStyle(document.documentElement).getPropertyValue(n).trim(), name);
  const setSchemes = (page: Page, kit: string, ours: string) =>
    page.evaluate(
      ([k, o]) => {
        document.documentElement.setAttribute('data-ix-color-schema', k!);
        document.documentElement.setAttribute('data-corvane-scheme', o!);
      },
      [kit, ours],
    );

  test('the light scheme set only on data-corvane-scheme gives the light tokens', async () => {
    const { page, close } = await app.open();
    await page.getByText('欢迎回来').waitFor();
    await setSchemes(page, 'dark', 'dark');
    const dark = { surface: await token(page, '--rk-surface'), text: await token(page, '--rk-text') };
    expect(dark.surface).not.toBe('#f7f9fa');

    await setSchemes(page, 'dark', 'light');
    expect(await token(page, '--rk-surface')).toBe('#f7f9fa');
    expect(await token(page, '--rk-text')).toBe('#1b262c');
    expect(await page.locator('#root').evaluate((el) => getComputedStyle(el).backgroundColor)).toBe('rgb(247, 249, 250)');
    await close();
  });

  test('print media shows only the print root, black on white', async () => {
    const { page, close } = await signedIn();
    await page.locator('#menu-pin-toggle').waitFor();
    await page.evaluate(() => {
      const root = document.createElement('div');
      root.id = 'rk-print-root';
      root.textContent = 'printed';
      document.body.appendChild(root);
    });
    const shown = (selector: string) => page.locator(selector).evaluate((el) => getComputedStyle(el).display !== 'none');
    expect(await shown('#rk-print-root')).toBe(false);
    await page.emulateMedia({ media: 'print' });
    expect(await shown('#rk-print-root')).toBe(true);
    expect(await shown('#root')).toBe(false);
    expect(await page.locator('#rk-print-root').evaluate((el) => getComputedStyle(el).color)).toBe('rgb(17, 17, 17)');
    expect(await page.evaluate(() => getComputedStyle(document.body).backgroundColor)).toBe('rgb(255, 255, 255)');
    await close();
  });

  test('with reduced motion nothing animates', async () => {
    const { page, close } = await signedIn({ context: { reducedMotion: 'reduce' } });
    await page.locator('#menu-pin-toggle').waitFor();
    const durations = await page.evaluate(() => {
      const probe = document.createElement('div');
      probe.className = 'rk-page';
      document.body.appendChild(probe);
      const style = getComputedStyle(probe);
      return [style.animationDuration, style.animationIterationCount];
    });
    expect(durations).toEqual(['1e-05s', '1']);
    await close();
  });
});
