import { afterAll, beforeAll, expect, test } from 'vitest';
import type { Browser } from 'playwright-core';
import { launchChromium } from './chromium';

let browser: Browser;
beforeAll(async () => {
  browser = await launchChromium();
});
afterAll(async () => {
  await browser?.close();
});

test('the system chromium runs a page', async () => {
  const page = await browser.newPage();
  await page.setContent('<p id="x">ready</p>');
  expect(await page.textContent('#x')).toBe('ready');
});
