// Carries a browser context's requests and sockets for the build's backend address (the
// stand-in's default port) to a test's own stand-in on its free port.
import type { BrowserContext } from 'playwright-core';
import { WebSocket } from 'ws';
import type { Standin } from '../../standin/server';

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
      if (!/disposed|closed/i.test(String(error))) throw error;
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
