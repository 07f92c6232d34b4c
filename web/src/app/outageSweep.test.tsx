// Every route of the signed-in program with every read of the backend failing: answered 500, 503,
// or never reached. Each must show the failure with a retry, and nothing that says there is
// nothing: no empty state, no zero count, no "not found" of the string tables. The routes come
// from the router, so a new screen joins the sweep by being routed.
import { waitFor } from '@testing-library/react';
import { describe, expect, test, vi } from 'vitest';
import { concretePath, readsSettled, renderRoute, sweepSetup } from '../../tests/routeSweep';
import { STRINGS_EN } from '../i18n/strings/en';
import { STRINGS_ZH_CN } from '../i18n/strings/zh-CN';

vi.mock('../data/backendClient', async () => (await import('../../tests/standinBackend')).standinBackendModule());

type Tree = { [key: string]: string | Tree };
const leaves = (tree: Tree, prefix = ''): [string, string][] =>
  Object.entries(tree).flatMap(([name, value]) => {
    const key = prefix ? `${prefix}.${name}` : name;
    return typeof value === 'string' ? [[key, value] as [string, string]] : leaves(value, key);
  });

// The texts that tell of nothing there: empty states, "no …", "none", "not found". The sign-in
// page's "no account?" asks a question, not a read.
const NOTHING_KEY = /(^|\.)(empty\w*|no[A-Z]\w*|none\w*|notFound\w*|nothing\w*|\w*Empty)$/;
const NOT_NOTHING = new Set(['auth.noAccount']);
const escape = (text: string) => text.replace(/[.*+?^${}()|[\]\\]/g, '\\$&');
const NOTHING_TEXTS = [STRINGS_EN, STRINGS_ZH_CN].flatMap((table) =>
  leaves(table as unknown as Tree)
    .filter(([key]) => NOTHING_KEY.test(key) && !NOT_NOTHING.has(key))
    .map(([key, text]) => ({ key, pattern: new RegExp(escape(text).replace(/\\\{\\\{[^}]+\\\}\\\}/g, '.*?')) })),
);
// A count of what was never read: "(0)", "（0）", "0 / 0", a tile's lone 0.
const ZERO_COUNT = /[(（]0[)）]|\b0 \/ 0\b/;

const failing = {
  500: () => new Response(JSON.stringify({ code: 'XX000', message: 'the database is down', details: null, hint: null }), { status: 500, headers: { 'content-type': 'application/json' } }),
  503: () => new Response(JSON.stringify({ message: 'upstream unavailable' }), { status: 503, headers: { 'content-type': 'application/json' } }),
  unreachable: () => Promise.reject(new TypeError('fetch failed')),
} as const;
type Outage = keyof typeof failing;

/** Every call of the tables, procedures and storage fails as the outage says; sign-in still answers. */
function failEveryRead(outage: Outage): () => void {
  const passOn = globalThis.fetch;
  const spy = vi.spyOn(globalThis, 'fetch').mockImplementation((input, init) => {
    const url = typeof input === 'string' ? input : input instanceof URL ? input.href : input.url;
    const { pathname } = new URL(url);
    if (pathname.startsWith('/rest/') || pathname.startsWith('/storage/')) return Promise.resolve().then(failing[outage]);
    return passOn(input, init);
  });
  return () => spy.mockRestore();
}

let jobId = '';
const { routes, queryClient } = await sweepSetup('outage@example.test', (standin, owner) => {
  jobId = standin.seed('jobs', { owner_id: owner, title: 'Bracket', status: 'succeeded' })[0]!.id as string;
});

test('the sweep walks every route of the router', () => {
  expect(routes).toEqual(expect.arrayContaining(['/', '/jobs', '/jobs/:id', '/workers', '/organization', '/settings']));
});

/** What the page says that it should not, once its reads have failed. */
function nothingSaid(): string[] {
  const text = document.body.textContent ?? '';
  const said = NOTHING_TEXTS.filter(({ pattern }) => pattern.test(text)).map(({ key }) => key);
  if (ZERO_COUNT.test(text)) said.push(`zero count: ${ZERO_COUNT.exec(text)![0]}`);
  for (const tile of document.querySelectorAll('.rk-kpi__value')) if (tile.textContent?.trim() === '0') said.push('a tile counting 0');
  return [...new Set(said)];
}

describe.each(Object.keys(failing) as Outage[])('every read answered %s', (outage) => {
  test.each(routes)('%s shows the failure with a retry, and nothing that says there is nothing', async (route) => {
    const restore = failEveryRead(outage);
    const unmount = await renderRoute(concretePath(route, { id: jobId }));
    try {
      await waitFor(() => expect(document.querySelector('.rk-read-failed [id$="-retry"]')).not.toBeNull());
      // Every read has had its answer, and its retry.
      await waitFor(() => expect(readsSettled(queryClient)).toBe(true));
      if (outage === 'unreachable') expect(document.querySelector('.rk-read-failed')!.textContent).toMatch(/Cannot reach the server|无法连接服务器/);
      expect(nothingSaid()).toEqual([]);
    } finally {
      unmount();
      restore();
    }
  });
});
