// Every route of the signed-in program under a failing backend, on its first read. First with
// every read failing at once (answered 500, 503, or never reached): each route shows the failure
// with a retry, and nothing that says there is nothing. Then with each read failing on its own,
// one at a time, in every view of every route (its tabs and its review panel opened in turn): the
// failure shown is that read's own (its Retry asks that read again, and says so when it fails
// again) and nothing says there is nothing. The routes come from the router and the reads from
// what each view asks the backend, so a new screen or read joins the sweep by being routed; a
// refresh that fails is swept in outageSweep.refreshes.test.tsx.
import { waitFor } from '@testing-library/react';
import { describe, expect, test, vi } from 'vitest';
import { nothingSaid } from '../../tests/nothingSaid';
import {
  $$, FAILED, FAILED_RETRY, WALK_MS, emptyCache, failing, goneOnRetry, jobIds, net, onPage, pathsOf, queryClient, quiet,
  retryEach, routes, show, viewsOf, type Outage,
} from '../../tests/outageSweep';
import { concretePath, readsSettled, renderRoute } from '../../tests/routeSweep';

vi.mock('../data/backendClient', async () => (await import('../../tests/standinBackend')).standinBackendModule());
vi.mock('@siemens/ix-react', async (original) => ({ ...(await original<object>()), showToast: vi.fn() }));

test('the sweep walks every route of the router', () => {
  expect(routes).toEqual(expect.arrayContaining(['/', '/jobs', '/jobs/:id', '/workers', '/organization', '/settings']));
});

describe.each(Object.keys(failing) as Outage[])('every read answered %s', (outage) => {
  test.each(routes)('%s shows the failure with a retry, and nothing that says there is nothing', async (route) => {
    net.fail = () => outage;
    const unmount = await renderRoute(concretePath(route, { id: jobIds[0]! }));
    try {
      await waitFor(() => expect(document.querySelector('.rk-read-failed [id$="-retry"]')).not.toBeNull());
      // Every read has had its answer, and its retry.
      await waitFor(() => expect(readsSettled(queryClient)).toBe(true));
      if (outage === 'unreachable') expect(document.querySelector('.rk-read-failed')!.textContent).toMatch(/Cannot reach the server|无法连接服务器/);
      expect(nothingSaid()).toEqual([]);
    } finally {
      unmount();
      await emptyCache();
    }
  });
});


describe('each read failing on its own', () => {
  test.each(routes)('%s: on its first read, the failure shown is its own, says so again on a failed Retry, and says nothing of nothing', async (route) => {
    const faults: string[] = [];
    for (const path of pathsOf(route)) {
      // What the page says with every read answered is no failure's doing.
      let unmount = await show(path, null);
      const answered = new Set(nothingSaid());
      unmount();
      await emptyCache();
      for (const { view, reads } of await viewsOf(path)) {
        for (const read of reads) {
          // SWEEP_READ narrows the walk to one read, for looking into a fault.
          if (process.env.SWEEP_READ && read !== process.env.SWEEP_READ) continue;
          const where = `${path}${view ? ` › ${view}` : ''}, ${read} answered 503`;
          net.fail = (asked) => (asked === read ? 503 : null);
          await onPage(where, faults, path, view, async () => {
            const blocks = $$(FAILED);
            if (blocks.length === 0) {
              if (!quiet(read, path)) faults.push(`${where}: no failure shown`);
              return;
            }
            const said = nothingSaid().filter((key) => !answered.has(key));
            if (said.length > 0) faults.push(`${where}: says ${said.join(', ')}`);
            for (const wrong of await retryEach(blocks.map((block) => block.id), read, 'failure')) faults.push(`${where}: ${wrong}`);
            // Once the backend answers again, Retry shows what was read.
            await goneOnRetry(FAILED, FAILED_RETRY, where, 'failure', faults);
          });
        }
      }
    }
    expect(faults).toEqual([]);
  }, WALK_MS);
});
