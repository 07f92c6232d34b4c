import type { Browser, BrowserContext, Page } from 'playwright-core';
import { STANDIN_URL } from '../../build-settings';
import { installFakeHost, type FakeHostOptions } from '../fakeHost';
import { launchChromium } from './chromium';
import { serveDist } from './serveDist';

/** A session as the backend client keeps it, valid for an hour, so no backend is asked. */
export function storedSession(): string {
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

export interface OpenOptions {
  /** Local storage as the page first finds it (seeded once per context, so reloads keep changes). */
  storage?: Record<string, string>;
  hash?: string;
  context?: Parameters<Browser['newContext']>[0];
  /** Runs the page as on the desktop, over the fake host. */
  desktop?: FakeHostOptions | true;
  /** A script run in the page before any of its own. */
  initScript?: string;
  /** Requests of these URLs (a glob) are refused, as if the files were not there. */
  refused?: string;
}

export interface OpenPage {
  page: Page;
  /** Uncaught errors and policy violations seen so far. */
  errors: string[];
  close: () => Promise<void>;
}

/** The built application served on loopback, and a browser to open it in. */
export async function startApp() {
  const site = await serveDist();
  const browser = await launchChromium();

  async function open({ storage = {}, hash = '', context: contextOptions = {}, desktop, initScript, refused }: OpenOptions = {}): Promise<OpenPage> {
    const context: BrowserContext = await browser.newContext(contextOptions);
    // No backend runs for these pages: on a shared machine something else may answer on the
    // built-in backend address, and its refusals would sign the stored sessions out.
    await context.route(`${STANDIN_URL}/**`, (route) => route.abort('connectionrefused'));
    await context.routeWebSocket(`${STANDIN_URL.replace(/^http/, 'ws')}/**`, (socket) => socket.close());
    await context.addInitScript((entries) => {
      if (sessionStorage.getItem('seeded')) return;
      sessionStorage.setItem('seeded', '1');
      for (const [key, value] of Object.entries(entries)) localStorage.setItem(key, value);
    }, storage);
    if (desktop) {
      const options = desktop === true ? {} : desktop;
      await context.addInitScript(`(${installFakeHost.toString()})(window, ${JSON.stringify(options)});`);
    }
    if (initScript) await context.addInitScript(initScript);
    if (refused) await context.route(refused, (route) => route.abort('connectionrefused'));
    const page = await context.newPage();
    const errors: string[] = [];
    page.on('pageerror', (error) => errors.push(error.message));
    page.on('console', (message) => {
      if (message.type() === 'error' && /Content Security Policy/i.test(message.text())) errors.push(message.text());
    });
    await page.goto(site.url + hash);
    return { page, errors, close: () => context.close() };
  }

  return {
    open,
    close: async () => {
      await browser.close();
      await site.close();
    },
  };
}

export const rootAttribute = (page: Page, name: string) => page.evaluate((n) => document.documentElement.getAttribute(n), name);
