// The kit pieces in a real browser with the real UI kit: the confirmation dialog and the
// dropdown motion, with and without reduced motion.
import { afterAll, beforeAll, describe, expect, test } from 'vitest';
import type { Browser, Page } from 'playwright-core';
import { buildKitHarness } from './buildKitHarness';
import { launchChromium } from './chromium';
import { serveDist } from './serveDist';

interface Started {
  tag: string;
  duration: number | undefined;
  pseudo: string | null;
  at: number;
}

let browser: Browser;
let site: Awaited<ReturnType<typeof serveDist>>;
let harness: Awaited<ReturnType<typeof buildKitHarness>>;

beforeAll(async () => {
  harness = await buildKitHarness();
  site = await serveDist(harness.dir);
  browser = await launchChromium();
}, 120_000);
afterAll(async () => {
  await browser?.close();
  await site?.close();
  harness?.remove();
});

/** Opens the harness; every animation started through the Web Animations API is recorded. */
async function openHarness(reducedMotion: 'reduce' | 'no-preference' = 'no-preference') {
  const context = await browser.newContext({ reducedMotion });
  await context.addInitScript(() => {
    const started: unknown[] = [];
    (window as unknown as { started: unknown[] }).started = started;
    const original = Element.prototype.animate;
    Element.prototype.animate = function (this: Element, keyframes, options) {
      const animation = original.call(this, keyframes, options);
      const given = typeof options === 'object' ? options : { duration: options };
      started.push({ tag: this.tagName, duration: given.duration, pseudo: (given as KeyframeAnimationOptions).pseudoElement ?? null, at: performance.now() });
      return animation;
    };
  });
  const page = await context.newPage();
  const errors: string[] = [];
  page.on('pageerror', (error) => errors.push(error.message));
  await page.goto(site.url);
  await page.locator('#menu-trigger').waitFor();
  return { page, errors, close: () => context.close() };
}

const started = (page: Page) => page.evaluate(() => (window as unknown as { started: Started[] }).started);
const menuShown = (page: Page) => page.evaluate(() => !!(document.getElementById('menu') as HTMLElement & { show: boolean }).show);

/** Asks in the page and records when the answer came. */
function ask(page: Page) {
  return page.evaluate(() =>
    window.kit.confirmDialog('Delete the job?', 'It cannot be undone.', 'Delete', 'Keep').then((answer) => ({ answer, at: performance.now() })),
  );
}

async function dialogOpened(page: Page) {
  await page.getByText('It cannot be undone.').waitFor();
  await expect.poll(async () => (await started(page)).filter((a) => a.tag === 'DIALOG' && a.duration === 300).length).toBe(1);
}

describe('confirmDialog with the real kit', () => {
  test('Escape answers false once the exit animation has finished, and the dialog is gone', async () => {
    const { page, errors, close } = await openHarness();
    const answer = ask(page);
    await dialogOpened(page);
    const pressedAt = await page.evaluate(() => performance.now());
    await page.keyboard.press('Escape');
    const { answer: value, at } = await answer;
    expect(value).toBe(false);
    const exit = (await started(page)).find((a) => a.tag === 'DIALOG' && a.duration === 160 && !a.pseudo);
    expect(exit).toBeTruthy();
    expect(exit!.at).toBeGreaterThanOrEqual(pressedAt);
    expect(at - exit!.at).toBeGreaterThanOrEqual(150);
    await expect.poll(() => page.locator('ix-modal').count()).toBe(0);
    expect(errors).toEqual([]);
    await close();
  });

  test.each([
    ['the confirm action answers true', 'Delete', true],
    ['the cancel action answers false', 'Keep', false],
  ])('%s after the exit animation', async (_name, label, expected) => {
    const { page, close } = await openHarness();
    const answer = ask(page);
    await dialogOpened(page);
    await page.locator('ix-modal ix-button', { hasText: label }).click();
    const { answer: value, at } = await answer;
    expect(value).toBe(expected);
    const exit = (await started(page)).find((a) => a.tag === 'DIALOG' && a.duration === 160 && !a.pseudo);
    expect(at - exit!.at).toBeGreaterThanOrEqual(150);
    await close();
  });
});

describe('confirmDialog from the keyboard', () => {
  const focused = (page: Page) =>
    page.evaluate(() => {
      const host = document.activeElement!;
      const inner = host.shadowRoot?.activeElement ?? host;
      // The kit's button takes the focus inside its shadow root and draws its own ring there.
      return { text: host.textContent ?? '', visible: inner.matches(':focus-visible'), outline: getComputedStyle(inner).outlineStyle };
    });

  test.each([
    ['Enter at once presses the safe choice', [], false],
    ['Tab to the confirm action, then Enter, confirms', ['Tab'], true],
    ['Shift+Tab back to the safe choice, then Enter, cancels', ['Tab', 'Shift+Tab'], false],
  ])('%s', async (_name, keys, expected) => {
    const { page, errors, close } = await openHarness();
    const answer = ask(page);
    await dialogOpened(page);
    // Focus starts on the safe choice.
    await expect.poll(async () => (await focused(page)).text).toBe('Keep');
    for (const key of keys) await page.keyboard.press(key);
    const now = await focused(page);
    expect(now.text).toBe(expected ? 'Delete' : 'Keep');
    if (keys.length > 0) expect([now.visible, now.outline]).toEqual([true, 'solid']);
    await page.keyboard.press('Enter');
    expect((await answer).answer).toBe(expected);
    expect(errors).toEqual([]);
    await close();
  });
});

describe('dropdown motion', () => {
  test('a press on the trigger while the dropdown closes keeps it open; one press closes it', async () => {
    const { page, errors, close } = await openHarness();
    // Shown at once, but transparent until the kit has placed it.
    const atPress = await page.evaluate(() => {
      document.getElementById('menu-trigger')!.click();
      const menu = document.getElementById('menu') as HTMLElement & { show: boolean };
      return { shown: menu.show, opacity: menu.style.opacity };
    });
    expect(atPress).toEqual({ shown: true, opacity: '0' });
    await page.waitForTimeout(400);
    expect(await page.locator('#menu').evaluate((el) => [el.style.opacity, getComputedStyle(el).opacity])).toEqual(['', '1']);

    const heldWhileClosing = await page.evaluate(async () => {
      const trigger = document.getElementById('menu-trigger')!;
      const menu = document.getElementById('menu') as HTMLElement & { show: boolean };
      const press = () => {
        trigger.dispatchEvent(new PointerEvent('pointerdown', { bubbles: true, composed: true }));
        trigger.click();
      };
      press();
      const held = menu.show;
      await new Promise((resolve) => setTimeout(resolve, 20));
      press();
      return held;
    });
    expect(heldWhileClosing).toBe(true);
    await page.waitForTimeout(400);
    expect(await menuShown(page)).toBe(true);
    expect(await page.locator('#menu').evaluate((el) => getComputedStyle(el).opacity)).toBe('1');

    // Enter on the trigger of a closing dropdown re-opens it too.
    await page.evaluate(async () => {
      const trigger = document.getElementById('menu-trigger')!;
      trigger.click();
      await new Promise((resolve) => setTimeout(resolve, 20));
      trigger.dispatchEvent(new KeyboardEvent('keydown', { key: 'Enter', bubbles: true, composed: true, cancelable: true }));
    });
    await page.waitForTimeout(400);
    expect(await menuShown(page)).toBe(true);

    await page.locator('#menu-trigger').click();
    await expect.poll(() => menuShown(page)).toBe(false);
    const menuAnimations = (await started(page)).filter((a) => a.tag === 'IX-DROPDOWN');
    expect(menuAnimations.map((a) => a.duration)).toEqual([220, 160, 160, 160]);
    expect(errors).toEqual([]);
    await close();
  });
});

describe('reduced motion', () => {
  test('no animation of ours starts: dropdowns and dialogs come and go at once', async () => {
    const { page, close } = await openHarness('reduce');
    await page.locator('#menu-trigger').click();
    await expect.poll(() => menuShown(page)).toBe(true);
    await page.locator('#menu-trigger').click();
    expect(await menuShown(page)).toBe(false);

    const answer = ask(page);
    await page.getByText('It cannot be undone.').waitFor();
    await page.keyboard.press('Escape');
    expect((await answer).answer).toBe(false);
    expect(await started(page)).toEqual([]);
    await close();
  });
});
