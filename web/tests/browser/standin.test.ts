import { afterAll, beforeAll, describe, expect, test } from 'vitest';
import type { Browser } from 'playwright-core';
import { startStandin, type Standin } from '../../standin/server';
import { clientOf, eventually } from '../../standin/testing';
import { launchChromium } from './chromium';
import { serveDist } from './serveDist';

// The build without backend settings talks to the stand-in's default address.
const STANDIN_PORT = 54421;

let browser: Browser;
let site: Awaited<ReturnType<typeof serveDist>>;
let standin: Standin;

beforeAll(async () => {
  standin = await startStandin({ port: STANDIN_PORT });
  site = await serveDist();
  browser = await launchChromium();
});
afterAll(async () => {
  await browser?.close();
  await site?.close();
  await standin?.close();
});

describe('the built application against the stand-in', () => {
  test('a signed-in page opens the user\'s change feed through the browser\'s own socket, under the policy', async () => {
    const { id } = standin.createUser({ email: 'browser@example.test', password: 'browser-password' });
    const { data, error } = await clientOf(standin).auth.signInWithPassword({ email: 'browser@example.test', password: 'browser-password' });
    if (error) throw error;
    const context = await browser.newContext();
    await context.addInitScript((session) => localStorage.setItem('corvane-auth', session), JSON.stringify(data.session));
    const page = await context.newPage();
    const problems: string[] = [];
    page.on('pageerror', (e) => problems.push(e.message));
    page.on('console', (m) => {
      if (m.type() === 'error') problems.push(m.text());
    });
    await page.goto(site.url);
    await eventually(() => expect(standin.realtime.joinedTopics()).toContain(`realtime:corvane:user:${id}`), 10_000);

    // The gateway answers the page's own origin (the preflight included).
    const answer = await page.evaluate(
      async ({ url, key, token }) => {
        const res = await fetch(`${url}/rest/v1/jobs?select=id`, { headers: { apikey: key, authorization: `Bearer ${token}` } });
        return { status: res.status, body: await res.json() };
      },
      { url: standin.url, key: standin.publishableKey, token: data.session!.access_token },
    );
    expect(answer).toEqual({ status: 200, body: [] });
    expect(problems).toEqual([]);
    await context.close();
  });
});
