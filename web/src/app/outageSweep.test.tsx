// Every route of the signed-in program with every read of the backend failing: answered 500, 503,
// or never reached. Each must show the failure with a retry, and nothing that says there is
// nothing: no empty state, no zero count, no "not found" of the string tables. The routes come
// from the router, so a new screen joins the sweep by being routed.
import { waitFor } from '@testing-library/react';
import { describe, expect, test, vi } from 'vitest';
import { concretePath, readsSettled, renderRoute, sweepSetup } from '../../tests/routeSweep';
import { nothingSaid } from '../../tests/nothingSaid';

vi.mock('../data/backendClient', async () => (await import('../../tests/standinBackend')).standinBackendModule());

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
