// Carries a built page's backend requests and change-feed sockets, addressed to the build's
// default backend, to a stand-in on a port of the test's own.
import type { BrowserContext } from 'playwright-core';
import { WebSocket } from 'ws';
import type { Standin } from '../../standin/server';

const BUILT_BACKEND = 'http://127.0.0.1:54421';

export async function routeToStandin(context: BrowserContext, standin: Standin): Promise<void> {
  const target = new URL(standin.url);
  await context.route(`${BUILT_BACKEND}/**`, async (route) => {
    const url = new URL(route.request().url());
    url.host = target.host;
    await route.fulfill({ response: await route.fetch({ url: url.toString() }) });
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
