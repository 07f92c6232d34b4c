import { readFileSync } from 'node:fs';
import type { Page } from 'playwright-core';
import type { OpenOptions, startApp } from './appPages';

/** The window's size, as the host opens it. */
export const WINDOW_SIZE = { width: 1280, height: 840 };

const MARKUP_SCRIPT = readFileSync(new URL('./firstScreenMarkup.js', import.meta.url), 'utf8');

/** The page as the program first shows it: on the desktop, signed out, in the default language. */
export function openFirstScreen(app: Awaited<ReturnType<typeof startApp>>, options: OpenOptions = {}) {
  return app.open({ desktop: true, context: { viewport: WINDOW_SIZE }, ...options });
}

/** Waits until the application's sign-in page is drawn and the document's copy of it is gone. */
export async function waitForLiveSignIn(page: Page): Promise<void> {
  await page.waitForFunction(
    () =>
      !document.getElementById('cv-first-screen') &&
      !!document.querySelector('#root .rk-auth') &&
      Array.from(document.querySelectorAll('#root *')).every((element) => !element.localName.includes('-') || element.classList.contains('hydrated')),
  );
  await page.evaluate(() => document.fonts.ready.then(() => undefined));
}

/** The markup of what the page's root draws, with the problems met in writing it. */
export function rootMarkup(page: Page): Promise<{ html: string; problems: string[] }> {
  return page.evaluate(MARKUP_SCRIPT);
}
