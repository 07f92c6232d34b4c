// The outage sweep's harness: the world, the network that fails the reads it is told to, the
// page's helpers and the walk of a route's views, shared by the sweep's two files (every read
// failing at once and each on its first read; each read failing on a refresh). Each file mocks
// the backend module with the stand-in and the kit's toasts with a spy, before importing this:
//   vi.mock('../data/backendClient', async () => (await import('../../tests/standinBackend')).standinBackendModule());
//   vi.mock('@siemens/ix-react', async (original) => ({ ...(await original<object>()), showToast: vi.fn() }));
import { act, fireEvent, waitFor } from '@testing-library/react';
import type { QueryCache } from '@tanstack/react-query';
import { showToast as kitToast } from '@siemens/ix-react';
import { afterAll, afterEach, beforeAll, expect, vi } from 'vitest';
import type { Standin } from '../standin/server';
import { packVersions } from './packFixture';
import { concretePath, readsSettled, renderRoute, sweepSetup } from './routeSweep';
import { nothingSaid } from './nothingSaid';

/** The kit's toasts: the sweep's files mock them with a spy. */
const showToast = vi.mocked(kitToast);

export const failing = {
  500: () => new Response(JSON.stringify({ code: 'XX000', message: 'the database is down', details: null, hint: null }), { status: 500, headers: { 'content-type': 'application/json' } }),
  503: () => new Response(JSON.stringify({ message: 'upstream unavailable' }), { status: 503, headers: { 'content-type': 'application/json' } }),
  unreachable: () => Promise.reject(new TypeError('fetch failed')),
} as const;
export type Outage = keyof typeof failing;

// ---- the reads --------------------------------------------------------------------------------

/** Query parameters that shape an answer but do not make it another read. */
const NOT_FILTERS = new Set(['select', 'order', 'limit', 'offset', 'apikey', 'columns']);

/**
 * The read a request of the tables, procedures or storage is: its method, path and its filters'
 * columns and operators (jobs by id are another read than jobs by revision_of, and versions of
 * one task another than versions of a list of roots). Null for sign-in.
 */
function readOf(input: RequestInfo | URL, init?: RequestInit): string | null {
  const url = new URL(typeof input === 'string' ? input : input instanceof URL ? input.href : input.url);
  const route = /^\/(?:rest|storage)\/v1\/(.*)$/.exec(url.pathname);
  if (!route) return null;
  const method = (init?.method ?? (input instanceof Request ? input.method : 'GET')).toUpperCase();
  const filters = [...new Set([...url.searchParams].filter(([name]) => !NOT_FILTERS.has(name)).map(([name, value]) => `${name}=${value.split('.')[0]}`))].sort();
  return `${method} ${route[1]}${filters.length > 0 ? `?${filters.join('&')}` : ''}`;
}

/**
 * Reads that a page may leave untold, where what stands in for them says nothing false; each is
 * told on the pages that show it (`toldOn`).
 */
const QUIET: readonly { read: RegExp; toldOn: RegExp; why: string }[] = [
  { read: /^GET profiles\?id=eq$/, toldOn: /^\/settings$/, why: "the header names the user by the e-mail address when the profile's name is not read" },
  { read: /^GET org_suggestions\?status=eq$/, toldOn: /^\/organization$/, why: "the menu's count of suggestions stays away until they are read" },
  { read: /^GET builtin_agents$/, toldOn: /^\/jobs\/new$/, why: "a job's agent is named by its id until the agents' names are read" },
  { read: /^GET workers$/, toldOn: /^\/(dashboard|workers|jobs\/new)?$/, why: "a job names the worker that ran it as unknown until the workers are read" },
  { read: /^GET jobs\?(owner_id=eq&revision_of=is|revision_of=in)$/, toldOn: /^\/(dashboard|jobs)?$/, why: "the menu's count of running jobs stays away until the list is read" },
  { read: /^GET jobs\?id=eq$/, toldOn: /^$/, why: "a task's page reads its id as a job only to find a version's: once the task is read, it is a root's" },
  { read: /^POST rpc\/pricing_preset$/, toldOn: /^$/, why: "a suggestion's staleness is judged against an empty preset when it cannot be read" },
];
export const quiet = (read: string, path: string) => QUIET.some((entry) => entry.read.test(read) && !entry.toldOn.test(path.split('?')[0]!));

/** A stored file is written once: what was read of it stays true when reading it again fails. */
export const WRITTEN_ONCE = /^GET object\//;

/** The network as the program sees it: everything passes on, but for the reads told to fail. */
export const net = {
  fail: (_read: string): Outage | null => null,
  asked: new Map<string, number>(),
  seen: new Set<string>(),
};
export const askedOf = (read: string) => net.asked.get(read) ?? 0;

let passOn: typeof fetch;
beforeAll(() => {
  passOn = globalThis.fetch;
  vi.spyOn(globalThis, 'fetch').mockImplementation((input, init) => {
    const read = readOf(input, init);
    if (read === null) return passOn(input, init);
    net.asked.set(read, askedOf(read) + 1);
    net.seen.add(read);
    const outage = net.fail(read);
    return outage ? Promise.resolve().then(failing[outage]) : passOn(input, init);
  });
});
afterAll(() => vi.restoreAllMocks());

// ---- the world --------------------------------------------------------------------------------

export const jobIds: string[] = [];

/**
 * Jobs whose pages draw every part: a finished custom job with its files, its timeline and an
 * answered round; a running one waiting on an open round; a pack task with a draft comment; and
 * around them a worker, a pending suggestion, the organisation's settings and an invitation.
 */
function seedWorld(standin: Standin, owner: string): void {
  const now = new Date().toISOString();
  const seedJob = (fields: Record<string, unknown>) => standin.seed('jobs', { owner_id: owner, title: 'Bracket', ...fields })[0]!.id as string;
  const file = (job: string, kind: 'input' | 'output', name: string, text: string) => {
    const path = `${job}/${kind}/${name}`;
    standin.storage.put('job-artifacts', path, text);
    standin.seed('job_artifacts', { job_id: job, kind, name, storage_path: path, size_bytes: text.length });
  };

  const finished = seedJob({ status: 'succeeded', instructions: 'Bend it', result_summary: 'Bent', started_at: now, finished_at: now });
  file(finished, 'input', 'drawing.txt', 'the drawing');
  file(finished, 'output', 'report.txt', 'the report');
  file(finished, 'output', 'notes.md', '# Notes');
  standin.seed('job_events', [
    { job_id: finished, kind: 'status', message: 'running' },
    { job_id: finished, kind: 'log', message: 'Bending' },
  ]);
  standin.seed('job_questions', { job_id: finished, round: 1, status: 'answered', expires_at: now, questions: [{ id: 'q1', question: 'Which steel?', options: [{ label: 'Q235' }] }], answers: [{ id: 'q1', choice: 0, text: null }] });

  const asking = seedJob({ status: 'running', started_at: now, waiting_until: '2030-01-01T00:00:00Z', options: { ask_wait_minutes: 30 } });
  standin.seed('job_events', { job_id: asking, kind: 'status', message: 'running' });
  standin.seed('job_questions', { job_id: asking, round: 1, status: 'open', expires_at: '2030-01-01T00:00:00Z', questions: [{ id: 'q1', question: 'Which steel?', options: [] }] });

  const pack = seedJob({ status: 'succeeded', builtin_agent: 'tobin', options: { locale: 'en' }, started_at: now, finished_at: now });
  for (const [name, text] of Object.entries(packVersions().r0)) file(pack, 'output', name, text);
  standin.seed('job_comments', { task_id: pack, job_id: pack, body: 'Bend P-1 at 90°', anchor: null });

  jobIds.push(finished, asking, pack);
  standin.seed('workers', { name: 'bench-1', owner_id: owner, owner_name: 'constructor', last_heartbeat_at: now, engines: ['codex'] });
  standin.seed('org_suggestions', { status: 'pending', library: 'materials', op: 'add', key: 'q235', item: { grade: 'Q235', price_per_kg: 5 }, note: 'from job', source: 'Q235 5 yuan', source_kind: 'notes' });
  for (const row of [...standin.db.rows('org_settings')]) standin.db.delete('org_settings', row);
  standin.seed('org_settings', { id: 1, company: { name: 'Vorn' }, pricing: {}, updated_at: now });
  standin.seed('invitations', { code: 'OUTAGE0001', note: 'for the bench' });
}

export const { routes, queryClient } = await sweepSetup('outage@example.test', seedWorld);
// jsdom lays nothing out: a live timeline's follow has nowhere to scroll.
Element.prototype.scrollIntoView ??= () => undefined;
// A failed read is asked once more, at once: the sweep waits for answers, not for the backoff.
queryClient.setDefaultOptions({ ...queryClient.getDefaultOptions(), queries: { ...queryClient.getDefaultOptions().queries, retryDelay: 0 } });
const { resetGuards } = await import('../src/platform/unsavedGuard');

/**
 * Nothing read, for the next render. The app's store keeps the queries' observers, which hold on
 * to the queries they read: the queries stay, emptied, and are read afresh once observed again.
 */
export async function emptyCache(): Promise<void> {
  await act(() => queryClient.resetQueries());
  // A read cancelled by the reset while it was on its way stays pending, with nobody to ask it
  // again (its observer in the store has already mounted): it is asked here.
  await act(() => queryClient.refetchQueries({ type: 'active', predicate: (query) => query.state.status === 'pending' && query.state.fetchStatus === 'idle' }));
}

/** No read under way, and every read someone looks at has had its answer (unless it is switched off). */
function observedSettled(): boolean {
  if (queryClient.isFetching() > 0) return false;
  return queryClient.getQueryCache().getAll().every((query) => query.getObserversCount() === 0 || readsSettledOf(query));
}
const readsSettledOf = (query: ReturnType<QueryCache['getAll']>[number]) => {
  if (query.state.status !== 'pending') return true;
  const { enabled } = query.options as { enabled?: unknown };
  return enabled === false || (typeof enabled === 'function' && enabled(query) === false);
};

afterEach(() => {
  net.fail = () => null;
  showToast.mockClear();
  resetGuards();
});

/** The route's concrete paths: a job route once for each seeded job. */
export const pathsOf = (route: string) => (route.includes(':id') ? jobIds.map((id) => concretePath(route, { id })) : [concretePath(route, {})]);

// ---- the page ---------------------------------------------------------------------------------

export const $$ = (selector: string) => [...document.querySelectorAll<HTMLElement>(selector)];
export const click = (element: HTMLElement) => act(() => void fireEvent.click(element));

const LOADING = /加载中…|Loading…/;

/** A failed read with nothing to show: the failure block, or the marks' count telling it in its own place. */
export const FAILED = '.rk-read-failed, .rk-pack-marks-error';
export const FAILED_RETRY = '.rk-read-failed [id$="-retry"], .rk-pack-marks-error [id$="-retry"]';

/** Until the page is drawn and every read has its answer, also the reads that the answers start. */
export async function settled(): Promise<void> {
  for (let round = 0; round < 2; round += 1) {
    try {
      await waitFor(() => {
        const main = document.querySelector('main.rk-content');
        expect(main?.firstElementChild).toBeTruthy();
        expect(main!.querySelector('ix-spinner')).toBeNull();
        expect(main!.textContent).not.toMatch(LOADING);
        expect(observedSettled()).toBe(true);
      });
    } catch (error) {
      throw new Error(`the page does not settle (${firstLine(error)}); reads still to come: ${unsettled().join(', ') || 'none'}`);
    }
    await act(() => new Promise((resolve) => setTimeout(resolve, 20)));
  }
}

/** The reads someone looks at that have had no answer yet, with how they stand. */
const unsettled = () =>
  queryClient
    .getQueryCache()
    .getAll()
    .filter((query) => query.state.status === 'pending')
    .map((query) => `${JSON.stringify(query.queryKey)} ${query.state.fetchStatus} observed ${query.getObserversCount()} active ${query.isActive()}`);

/** The tabs a page offers, and a version's review panel: each is a view of its own. */
const openers = () => $$('main.rk-content [role="tab"], #version-review').map((tab) => tab.id).filter(Boolean);

/** Buttons that open an editor in place of what they edit. */
const EDITOR_OPENERS = '.rk-comment-edit';

/** The kit's fields of the forms that save what is typed (a search box saves nothing). */
const kitFields = () =>
  $$('main.rk-content section')
    .filter((form) => form.querySelector('[id$="-save"]'))
    .flatMap((form) => [...form.querySelectorAll<HTMLElement & { value?: unknown; disabled?: boolean; readonly?: boolean }>('ix-input, ix-number-input')])
    .filter((field) => field.id && !field.disabled && !field.readonly && !field.classList.contains('rk-org-search'));

/**
 * Opens every editor of the view and types into it, and into the first field of every form:
 * what a failed refresh must leave alone. Answers each field's id with what it now holds.
 */
export async function openEditors(): Promise<Map<string, unknown>> {
  for (const opener of $$(EDITOR_OPENERS)) await click(opener);
  const typed = new Map<string, unknown>();
  for (const field of $$('textarea')) {
    if (!field.id) continue;
    const text = `typed into ${field.id}`;
    act(() => void fireEvent.change(field, { target: { value: text } }));
    typed.set(field.id, text);
  }
  const forms = new Set<Element>();
  for (const field of kitFields()) {
    const form = field.closest('section')!;
    if (forms.has(form)) continue;
    forms.add(form);
    const value = field.tagName === 'IX-NUMBER-INPUT' ? 7 : 'Typed';
    act(() => void field.dispatchEvent(new CustomEvent('valueChange', { detail: value, bubbles: true })));
    typed.set(field.id, value);
  }
  return typed;
}

export const valueOf = (id: string) => (document.getElementById(id) as (HTMLElement & { value?: unknown }) | null)?.value;

/** Renders the path and opens the view (a tab or the review panel) when the page offers it. */
export async function show(path: string, view: string | null): Promise<() => void> {
  const unmount = await renderRoute(path);
  try {
    await settled();
    const opener = view && document.getElementById(view);
    if (opener) {
      await click(opener);
      await settled();
    }
  } catch (error) {
    unmount();
    throw error;
  }
  return unmount;
}

/** The views of a path with the reads each asks first, found with the backend answering. */
export async function viewsOf(path: string): Promise<{ view: string | null; reads: string[] }[]> {
  const views: { view: string | null; reads: string[] }[] = [];
  const known = new Set<string>();
  const take = (view: string | null) => {
    const reads = [...net.seen].filter((read) => !known.has(read)).sort();
    for (const read of reads) known.add(read);
    views.push({ view, reads });
  };
  net.seen.clear();
  let unmount = await show(path, null);
  take(null);
  const tabs = openers();
  unmount();
  await emptyCache();
  for (const tab of tabs) {
    net.seen.clear();
    unmount = await show(path, tab);
    take(tab);
    unmount();
    await emptyCache();
  }
  if (process.env.SWEEP_DEBUG) console.log(path, JSON.stringify(views));
  return views.filter((view) => view.reads.length > 0);
}

/**
 * Presses a retry while the read still fails: it must ask the read again (it is that read's
 * own) and say that it failed again. Answers what went wrong, if anything.
 */
async function retryFailingAgain(retry: HTMLElement, read: string): Promise<string | null> {
  const asked = askedOf(read);
  const told = showToast.mock.calls.length;
  await click(retry);
  try {
    await waitFor(() => expect(askedOf(read)).toBeGreaterThan(asked));
  } catch {
    return `its retry (#${retry.id}) does not ask the read again`;
  }
  await settled();
  try {
    await waitFor(() => expect(showToast.mock.calls.slice(told).some(([toast]) => (toast as { type?: string }).type === 'error')).toBe(true));
  } catch {
    return `its retry (#${retry.id}), failing again, says nothing`;
  }
  // The button takes the next press once it no longer shows that it is busy.
  await waitFor(() => expect(retry.isConnected && (retry as HTMLElement & { loading?: boolean }).loading).toBeFalsy());
  return null;
}

/**
 * Presses the retry of each of the blocks (by id: a retry may draw the others anew) while the
 * read still fails; answers what went wrong.
 */
export async function retryEach(blocks: readonly string[], read: string, what: string): Promise<string[]> {
  const wrongs: string[] = [];
  for (const id of blocks) {
    const block = document.getElementById(id);
    if (!block) continue;
    const retry = block.querySelector<HTMLElement>('[id$="-retry"]');
    const wrong = retry ? await retryFailingAgain(retry, read) : `the ${what} #${id} has no retry`;
    if (wrong) wrongs.push(wrong);
  }
  return wrongs;
}

/** What says that the page is live goes once a read of it fails: the page is live no longer. */
export const GONE_WHEN_CUT_OFF = new Set(['job-live']);

/** The ids of what the page shows: an element hidden in the page is gone from it. */
export const ids = () => new Set($$('[id]').filter((element) => !element.closest('[hidden]')).map((element) => element.id));
export const firstLine = (error: unknown) => String(error instanceof Error ? error.message : error).split('\n')[0];

// A route's views and reads, one after another: many renders, each waiting on the stand-in.
export const WALK_MS = 900_000;

/**
 * One read's walk over a page: the page shown (`path` in its `view`), `check` run on it, what
 * throws told as that read's fault; then the backend answers again before the page goes and the
 * cache is emptied, so that the store's observers read at once.
 */
export async function onPage(where: string, faults: string[], path: string, view: string | null, check: () => Promise<void>): Promise<void> {
  let unmount: () => void = () => undefined;
  try {
    unmount = await show(path, view);
    await check();
  } catch (error) {
    faults.push(`${where}: ${firstLine(error)}`);
  } finally {
    net.fail = () => null;
    unmount();
    await emptyCache();
  }
}

/** With the backend answering again, every retry (`retries`) is pressed: what `shown` marks must go, or the `what` is told as staying. */
export async function goneOnRetry(shown: string, retries: string, where: string, what: string, faults: string[]): Promise<void> {
  net.fail = () => null;
  for (const retry of $$(retries)) if (retry.isConnected) await click(retry);
  try {
    await waitFor(() => expect($$(shown)).toEqual([]));
  } catch {
    faults.push(`${where}: the ${what} stays once the read answers`);
  }
}
