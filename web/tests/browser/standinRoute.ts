// Carries a browser context's requests and sockets for the build's backend address (the
// stand-in's default port) to a test's own stand-in on its free port.
import type { Browser, BrowserContext, BrowserContextOptions, Page } from 'playwright-core';
import { afterAll, beforeAll } from 'vitest';
import { WebSocket } from 'ws';
import { startStandin, type Standin } from '../../standin/server';
import { launchChromium } from './chromium';
import { serveDist } from './serveDist';

export const BUILT_BACKEND = 'http://127.0.0.1:54421';

export async function routeToStandin(context: BrowserContext, standin: Standin): Promise<void> {
  const target = new URL(standin.url);
  await context.route(`${BUILT_BACKEND}/**`, async (route) => {
    const url = new URL(route.request().url());
    url.host = target.host;
    try {
      await route.fulfill({ response: await route.fetch({ url: url.toString() }) });
    } catch (error) {
      // A request still on its way when its page went away has no one to answer.
      if (/disposed|closed/i.test(String(error))) return;
      // A stand-in that went away (a test restarts it) drops its connections: the page sees
      // what a browser sees of a backend that went down.
      if (/ECONNRESET|ECONNREFUSED|socket hang up/i.test(String(error))) {
        await route.abort('connectionreset').catch(() => undefined);
        return;
      }
      throw error;
    }
  });
  // The change feeds: each page socket is piped to a socket of the stand-in.
  await context.routeWebSocket(/^ws:\/\/127\.0\.0\.1:54421\//, (page) => {
    const url = new URL(page.url());
    url.host = target.host;
    const upstream = new WebSocket(url.toString());
    const pending: (string | Buffer)[] = [];
    upstream.on('open', () => pending.splice(0).forEach((message) => upstream.send(message)));
    upstream.on('message', (data, binary) => page.send(binary ? (data as Buffer) : data.toString()));
    upstream.on('close', () => void page.close());
    upstream.on('error', () => void page.close());
    page.onMessage((message) => (upstream.readyState === WebSocket.OPEN ? upstream.send(message) : pending.push(message)));
    page.onClose(() => upstream.close());
  });
}

/**
 * For one test file: the built application served as the host serves it, a stand-in of its own
 * (with `seed` run on it) and chromium, all ended with the file. `context` opens a browser
 * context whose backend calls reach that stand-in. The fields are filled before the first test.
 * With `webgl`, chromium draws WebGL in software, for the 3D viewers.
 */
export function appWithStandin(seed: (standin: Standin) => void = () => {}, browserOptions?: Parameters<typeof launchChromium>[0]) {
  const served = {} as {
    url: string;
    standin: Standin;
    browser: Browser;
    context: (options?: BrowserContextOptions) => Promise<BrowserContext>;
  };
  let site: Awaited<ReturnType<typeof serveDist>> | undefined;
  beforeAll(async () => {
    site = await serveDist();
    served.url = site.url;
    served.standin = await startStandin();
    seed(served.standin);
    served.browser = await launchChromium(browserOptions);
    served.context = async (options) => {
      const context = await served.browser.newContext(options);
      await routeToStandin(context, served.standin);
      return context;
    };
  });
  afterAll(async () => {
    await served.browser?.close();
    await site?.close();
    await served.standin?.close();
  });
  return served;
}

/** Types into the text box inside a kit input. */
export const fillKitInput = (page: Page, id: string, value: string) => page.locator(`#${id} input`).fill(value);

/** Signs in on the sign-in page the app opens on, and waits for the shell. */
export async function signIn(page: Page, email: string, password: string): Promise<void> {
  await fillKitInput(page, 'auth-email', email);
  await fillKitInput(page, 'auth-password', password);
  await page.locator('#auth-submit-btn').click();
  await page.locator('main.rk-content').waitFor();
}

export interface SignedInPage {
  context: BrowserContext;
  page: Page;
  /** The page's uncaught errors, and the console errors kept, from its first load on. */
  problems: string[];
}

export interface SignedInOptions {
  /** For the context, over a British English locale. */
  context?: BrowserContextOptions;
  /** Which console errors count as problems; none unless given. */
  consoleError?: (text: string) => boolean;
}

/**
 * A context of its own on `app` with one page, open in English and signed in as the road tests'
 * reviewer. The caller closes the context; a sign-in that fails closes it here.
 */
export async function openSignedIn(app: ReturnType<typeof appWithStandin>, options: SignedInOptions = {}): Promise<SignedInPage> {
  const context = await app.context({ locale: 'en-GB', ...options.context });
  try {
    const page = await context.newPage();
    const problems: string[] = [];
    page.on('pageerror', (error) => problems.push(error.message));
    const { consoleError } = options;
    if (consoleError) page.on('console', (message) => message.type() === 'error' && consoleError(message.text()) && problems.push(message.text()));
    await page.goto(app.url);
    await page.evaluate(() => localStorage.setItem('corvane-locale', 'en'));
    await page.reload();
    await signIn(page, 'ada@example.test', 'ada-password');
    return { context, page, problems };
  } catch (error) {
    await context.close();
    throw error;
  }
}

/** Submits the new-job page as it is filled in; answers the new job's id once its page shows. */
export async function submitNewJob(page: Page): Promise<string> {
  await page.locator('#new-job-submit-btn:not([disabled])').waitFor();
  await page.locator('#new-job-submit-btn').click();
  await page.waitForURL(/#\/jobs\/[0-9a-f-]{36}$/);
  return new URL(page.url()).hash.slice('#/jobs/'.length);
}

/** Starts a job of the built-in agent `tobin` (which the test seeded) with one drawing, as a user does. */
export async function startDrawingJob(page: Page, url: string, { title, file }: { title: string; file: string }): Promise<string> {
  await page.goto(`${url}#/jobs/new?agent=tobin`);
  await page.locator('#agent-tile-tobin[aria-pressed="true"]').waitFor();
  await page.locator('#new-job-artifacts input[type="file"]').setInputFiles([{ name: file, mimeType: 'image/vnd.dxf', buffer: Buffer.from('0\nEOF\n') }]);
  await page.locator('#new-job-title input').fill(title);
  return submitNewJob(page);
}
