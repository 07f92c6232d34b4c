// Every route of the signed-in program when a refresh fails: each read failing on its own, one
// at a time, in every view of every route (its tabs and its review panel opened in turn), once
// the view has been drawn with every read answered and its editors hold typed text. What was
// shown stays, with a note that it could not be refreshed, and every editor keeps its text. The
// routes come from the router and the reads from what each view asks the backend, so a new
// screen or read joins the sweep by being routed; a first read that fails is swept in
// outageSweep.firstReads.test.tsx.
import { act } from '@testing-library/react';
import { describe, expect, test, vi } from 'vitest';
import {
  $$, FAILED, GONE_WHEN_CUT_OFF, WALK_MS, WRITTEN_ONCE, askedOf, goneOnRetry, ids, net, onPage, openEditors, pathsOf,
  queryClient, quiet, retryEach, routes, settled, valueOf, viewsOf,
} from '../../tests/outageSweep';

vi.mock('../data/backendClient', async () => (await import('../../tests/standinBackend')).standinBackendModule());
vi.mock('@siemens/ix-react', async (original) => ({ ...(await original<object>()), showToast: vi.fn() }));

describe('each read failing on its own', () => {
  test.each(routes)('%s: on a refresh, what was shown stays with its editors, told as not refreshed', async (route) => {
    const faults: string[] = [];
    for (const path of pathsOf(route)) {
      for (const { view, reads } of await viewsOf(path)) {
        for (const read of reads) {
          if (process.env.SWEEP_READ && read !== process.env.SWEEP_READ) continue;
          const where = `${path}${view ? ` › ${view}` : ''}, ${read} unreachable on a refresh`;
          await onPage(where, faults, path, view, async () => {
            const typed = await openEditors();
            for (const [id, value] of typed) if (valueOf(id) !== value) throw new Error(`the editor #${id} did not take what was typed`);
            const before = ids();
            const asked = askedOf(read);
            net.fail = (asking) => (asking === read ? 'unreachable' : null);
            await act(() => queryClient.invalidateQueries());
            await settled();
            // A read that is not asked again on a refresh (a stored file, written once) keeps what it read.
            if (askedOf(read) === asked) return;
            const failed = $$(FAILED);
            if (failed.length > 0) faults.push(`${where}: the failure block #${failed[0]!.id} in place of what was shown`);
            const after = ids();
            const gone = [...before].filter((id) => !after.has(id) && !GONE_WHEN_CUT_OFF.has(id));
            if (gone.length > 0) faults.push(`${where}: gone from the page: ${gone.slice(0, 5).join(', ')}`);
            for (const [id, value] of typed) if (valueOf(id) !== value) faults.push(`${where}: the editor #${id} lost what was typed`);
            const stale = $$('.rk-read-stale');
            if (stale.length === 0) {
              if (!quiet(read, path) && !WRITTEN_ONCE.test(read)) faults.push(`${where}: not told that it could not be refreshed`);
              return;
            }
            for (const wrong of await retryEach(stale.map((note) => note.id), read, 'note')) faults.push(`${where}: ${wrong}`);
            await goneOnRetry('.rk-read-stale', '.rk-read-stale [id$="-retry"]', where, 'note', faults);
          });
        }
      }
    }
    expect(faults).toEqual([]);
  }, WALK_MS);
});
