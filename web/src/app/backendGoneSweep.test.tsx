// Every button of every route of the signed-in program, pressed once the page has read what it
// shows and the backend is then gone (no request gets an answer), in both languages. A press
// that reached for the backend must say that it failed (a toast, a bar or a notice), in the
// page's language: no developer text ("TypeError: Load failed", "Invalid key: …", a procedure's
// English) may show, and nothing may throw. The routes come from the router and the buttons from
// the page, so a new screen or button joins the sweep by being there.
import { act, fireEvent, waitFor } from '@testing-library/react';
import { format } from 'node:util';
import { describe, expect, test, vi } from 'vitest';
import { concretePath, readsSettled, renderRoute, sweepSetup } from '../../tests/routeSweep';

vi.mock('../data/backendClient', async () => (await import('../../tests/standinBackend')).standinBackendModule());
const showToast = vi.hoisted(() => vi.fn());
vi.mock('@siemens/ix-react', async (original) => ({ ...(await original<object>()), showToast }));
// Every question is answered yes, so that the action behind it runs.
vi.mock('../ui/confirmDialog', () => ({ confirmDialog: () => Promise.resolve(true) }));
// The quotation engine does not start here; the editor's own sweep is its tests.
vi.mock('../quote/useQuoteEngine', () => ({ useQuoteEngine: () => null }));

const { translator } = await import('../i18n/translator');

/** Texts a user should never read: the platform's, the client libraries' and the backend's own English. */
const DEVELOPER_TEXT =
  /Load failed|Failed to fetch|fetch failed|NetworkError|TypeError|Invalid key|is not a function|Cannot read propert|\[object Object\]|undefined|PGRST|XX000|statusCode|only a (draft|queued)/;
/** What says that the server could not be reached, in either language. */
const UNREACHABLE = /无法连接服务器|Cannot reach the server|请检查网络连接|Check the network connection/;

const ids: Record<string, string> = {};
const { routes, queryClient } = await sweepSetup('gone@example.test', (standin, owner) => {
  const now = new Date().toISOString();
  const [done] = standin.seed('jobs', { owner_id: owner, title: 'Bracket', builtin_agent: 'tavelo', status: 'succeeded', finished_at: now });
  for (const name of ['report.md', '下料清单.xlsx']) {
    const path = `${done!.id}/output/${name}`;
    standin.storage.put('job-artifacts', path, `# ${name}`);
    standin.seed('job_artifacts', { job_id: done!.id, kind: 'output', name, storage_path: path, size_bytes: 9 });
  }
  const [draft] = standin.seed('jobs', { owner_id: owner, title: 'Left draft', status: 'draft', instructions: 'Cut it' });
  const [running] = standin.seed('jobs', { owner_id: owner, title: 'Running', status: 'running', instructions: 'Run it', started_at: now });
  standin.seed('workers', { name: 'bench', owner_id: owner, owner_name: 'constructor', last_heartbeat_at: now, engines: ['codex'] });
  Object.assign(ids, { done: String(done!.id), draft: String(draft!.id), running: String(running!.id) });
});

/** The route's concrete paths: a job route for each kind of job seeded. */
const pathsOf = (route: string) => (route.includes(':id') ? Object.values(ids).map((id) => concretePath(route, { id })) : [concretePath(route, {})]);

let gone = false;
let reached: string[] = [];
/** From now on every request fails as an unreachable server does in the window: "TypeError: Load failed". */
function backendGone(): () => void {
  const passOn = globalThis.fetch;
  const spy = vi.spyOn(globalThis, 'fetch').mockImplementation((input, init) => {
    if (!gone) return passOn(input, init);
    const url = new URL(typeof input === 'string' ? input : input instanceof URL ? input.href : input.url);
    reached.push(`${init?.method ?? (input instanceof Request ? input.method : 'GET')} ${url.pathname}`);
    return Promise.reject(new TypeError('Load failed'));
  });
  return () => spy.mockRestore();
}

const main = () => document.querySelector('main.rk-content');

// A read a page left behind when it went (its request cancelled) waits for no one.
const readsDone = () =>
  readsSettled(queryClient) ||
  (queryClient.isFetching() === 0 && queryClient.getQueryCache().getAll().every((query) => query.state.status !== 'pending' || query.state.fetchStatus === 'idle'));

async function settled(): Promise<void> {
  try {
    await waitFor(() => {
      expect(main()?.firstElementChild).toBeTruthy();
      expect(main()!.querySelector('ix-spinner')).toBeNull();
      expect(readsDone() && queryClient.isMutating() === 0).toBe(true);
    });
  } catch {
    const pending = queryClient.getQueryCache().getAll().filter((query) => query.state.status === 'pending').map((query) => `${JSON.stringify(query.queryKey)} ${query.state.fetchStatus}`);
    throw new Error(`never settled: main ${main() ? 'drawn' : 'missing'}, spinner ${!!main()?.querySelector('ix-spinner')}, pending ${pending.join('; ')}; text ${main()?.textContent?.slice(0, 200)}`);
  }
}

/** Buttons that act on a selection (the job list's bulk actions) are pressed with every row selected. */
function selectAll(): void {
  const box = main()!.querySelector<HTMLElement & { checked?: boolean }>('#jobs-select-all');
  if (box && !box.checked) act(() => void box.dispatchEvent(new CustomEvent('checkedChange', { detail: true, bubbles: true })));
}

/** The enabled buttons of the page's content, by id. */
const buttons = () =>
  [...main()!.querySelectorAll<HTMLElement & { disabled?: boolean }>('ix-button[id], ix-icon-button[id], button[id]')]
    .filter((button) => !button.disabled && !button.closest('[disabled]'))
    .map((button) => button.id);

/** What the press showed: the toasts' texts and the content's text. */
function shown(): { toasts: string[]; page: string } {
  const toasts = showToast.mock.calls.map(([toast]) => [toast.title, toast.message].filter((text) => typeof text === 'string').join(' · '));
  return { toasts, page: main()?.textContent ?? '' };
}

describe.each(['zh-CN', 'en'])('with the backend gone, in %s', (language) => {
  test.each(routes)('every button of %s that reaches for the backend tells its failure in the user’s words', { timeout: 240_000 }, async (route) => {
    await translator.changeLanguage(language);
    const problems: string[] = [];
    const noted = vi.spyOn(console, 'error').mockImplementation((...args: unknown[]) => void problems.push(format(...args).split('\n')[0]!));
    const uncaught = (event: PromiseRejectionEvent) => problems.push(`unhandled: ${String(event.reason)}`);
    window.addEventListener('unhandledrejection', uncaught);
    const restore = backendGone();
    const findings: string[] = [];
    try {
      for (const path of pathsOf(route)) {
        let unmount = await renderRoute(path);
        await settled();
        const pressed = new Set<string>();
        try {
          for (;;) {
            selectAll();
            const next = buttons().find((id) => !pressed.has(id));
            if (next === undefined) break;
            pressed.add(next);
            const before = main()!.textContent ?? '';
            const page = main()!.firstElementChild;
            showToast.mockClear();
            reached = [];
            gone = true;
            await act(async () => void fireEvent.click(document.getElementById(next)!));
            const where = `${path} › #${next}`;
            try {
              await settled();
            } catch (error) {
              findings.push(`${where}: ${(error as Error).message}`);
              break;
            }
            const { toasts, page: after } = shown();
            const added = after.replace(before, '');
            const said = [...toasts, added];
            for (const text of said) if (DEVELOPER_TEXT.test(text)) findings.push(`${where} shows "${text.slice(0, 160)}"`);
            // Reads of what the page shows may fail again in the background while it keeps showing it;
            // a write, a download, or a read that leaves the page with nothing must be told.
            const asked = reached.filter((request) => !request.startsWith('GET /rest/'));
            const emptyReads = queryClient.getQueryCache().getAll().filter((query) => query.state.status === 'error' && query.state.data === undefined && query.getObserversCount() > 0);
            const told = said.some((text) => UNREACHABLE.test(text));
            // A read that left nothing to show is told where the page stands, perhaps since an earlier press.
            if ((asked.length > 0 && !told) || (emptyReads.length > 0 && !told && !UNREACHABLE.test(after))) findings.push(`${where} failed without a word (${[...asked, ...emptyReads.map((query) => JSON.stringify(query.queryKey))].join(', ')}): ${said.join(' | ').slice(0, 120)}`);
            gone = false;
            // A press that left the page, or opened a dialog over it, starts the next one afresh.
            if (main()?.firstElementChild !== page || document.querySelector('ix-modal')) {
              unmount();
              unmount = await renderRoute(path);
              await settled();
            }
          }
        } finally {
          gone = false;
          unmount();
        }
      }
      expect(findings).toEqual([]);
      expect(problems).toEqual([]);
    } finally {
      restore();
      window.removeEventListener('unhandledrejection', uncaught);
      noted.mockRestore();
      await translator.changeLanguage('zh-CN');
    }
  });
});
