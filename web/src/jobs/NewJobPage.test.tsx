// The new-job page against the stand-in: what the form offers, what it fills in from a task run
// again, and what the creation really writes (rows, stored files, the request log).
import { act, fireEvent, render, waitFor } from '@testing-library/react';
import { createMemoryRouter, RouterProvider } from 'react-router';
import { afterEach, beforeAll, describe, expect, test, vi } from 'vitest';
import { nextId, seedFile, seedJob } from '../../tests/jobsBackend';
import { unloadIsHeld } from '../../tests/guardedScreen';
import { storeWrapper } from '../../tests/storeWrapper';
import type { Row } from '../../standin/db';
import type { AuthSession } from '../data/records';
import { standinBackend } from '../../tests/standinBackend';

vi.mock('../data/backendClient', async () => (await import('../../tests/standinBackend')).standinBackendModule());
const { showToast, confirmDialog } = vi.hoisted(() => ({ showToast: vi.fn(), confirmDialog: vi.fn() }));
vi.mock('@siemens/ix-react', async (original) => ({ ...(await original<object>()), showToast }));
vi.mock('../ui/confirmDialog', () => ({ confirmDialog }));

const { backendClient, standin } = await standinBackend();
const { sessionAtom } = await import('../state/session');
const { resetGuards } = await import('../platform/unsavedGuard');
const { localIsoDate } = await import('../ui/format');
const { NewJobPage } = await import('./NewJobPage');

beforeAll(() => {
  standin.seed('builtin_agents', [
    { id: 'hidden', name: { 'zh-CN': '隐藏' }, enabled: false, sort_order: 0, input_extensions: ['.dxf'] },
    { id: 'tavelo', name: { 'zh-CN': '报价' }, sort_order: 1, default_effort: 'medium', efforts: ['low', 'medium', 'high'], input_extensions: ['.dxf', '.step', '.pdf'] },
    { id: 'tobin', name: { 'zh-CN': '钣金包' }, sort_order: 2, default_effort: 'high', efforts: ['medium', 'high', 'max'], input_extensions: ['.dxf'] },
    { id: 'data-import', name: { 'zh-CN': '数据导入' }, sort_order: 3, default_effort: 'medium', efforts: ['medium'], input_extensions: ['.xlsx'], inputs_optional: true },
  ]);
});
afterEach(() => {
  resetGuards();
  standin.storage.refuse = null;
  standin.faults.clear();
  showToast.mockClear();
  confirmDialog.mockReset();
});

let users = 0;
async function signIn(admin = false): Promise<{ userId: string; session: AuthSession }> {
  const email = `new-job${++users}@example.test`;
  const { id } = standin.createUser({ email, password: 'new-job-password', admin });
  const { data, error } = await backendClient.auth.signInWithPassword({ email, password: 'new-job-password' });
  if (error) throw error;
  return { userId: id, session: data.session as unknown as AuthSession };
}

function seedWorker(owner: string, fields: Row = {}): Row {
  return standin.seed('workers', {
    id: nextId(),
    owner_id: owner,
    name: 'bench',
    engines: ['codex'],
    capabilities: { builtin_agents: ['tavelo', 'tobin'] },
    last_heartbeat_at: new Date().toISOString(),
    ...fields,
  })[0]!;
}

function renderPage(session: AuthSession, entry: string) {
  const { store, wrapper: Wrapper } = storeWrapper();
  store.set(sessionAtom, session);
  const router = createMemoryRouter(
    [
      { path: '/jobs/new', element: <NewJobPage /> },
      { path: '/jobs/:id', element: <p>job page</p> },
      { path: '/jobs', element: <p>jobs</p> },
    ],
    { initialEntries: [entry] },
  );
  render(
    <Wrapper>
      <RouterProvider router={router} />
    </Wrapper>,
  );
  return router;
}

type Kit = HTMLElement & { value?: string; disabled?: boolean; label?: string };
const el = (id: string) => document.getElementById(id) as Kit | null;
const kitEvent = (id: string, name: string, detail: unknown) =>
  act(() => {
    el(id)!.dispatchEvent(new CustomEvent(name, { detail, bubbles: true }));
  });
const type = (id: string, text: string) => kitEvent(id, 'valueChange', text);
const choose = type;
const pick = (...names: string[]) => kitEvent('new-job-artifacts', 'filesChanged', names.map((name) => new File([`bytes of ${name}`], name)));
const click = (id: string) => act(() => el(id)!.click());
const listed = () => [...document.querySelectorAll('.rk-file__name')].map((node) => node.textContent);
const alarm = () => [...document.querySelectorAll<Kit & { type?: string }>('ix-message-bar')].find((bar) => bar.type === 'alarm')?.textContent ?? null;
const pressed = (id: string) => el(id)?.getAttribute('aria-pressed') === 'true';

async function opened(session: AuthSession, entry: string) {
  const router = renderPage(session, entry);
  await waitFor(() => expect(el('new-job-submit-btn')).not.toBeNull());
  return router;
}

/** Waits for the page to leave for the new job; answers that job's row. */
async function createdJob(router: ReturnType<typeof renderPage>): Promise<Row> {
  await waitFor(() => expect(router.state.location.pathname).toMatch(/^\/jobs\/[0-9a-f-]{36}$/));
  return standin.db.find('jobs', 'id', router.state.location.pathname.slice('/jobs/'.length))!;
}
const inputNames = (jobId: unknown) =>
  standin.db
    .rows('job_artifacts')
    .filter((row) => row.job_id === jobId)
    .map((row) => row.name);
const submitCalls = (jobId: unknown) => standin.calls('rest', 'rpc/submit_job').filter((call) => (call.body as Row).p_job_id === jobId);

describe('choosing the agent', () => {
  test('a non-administrator asking for the custom task gets the first enabled agent', async () => {
    const { session } = await signIn();
    await opened(session, '/jobs/new?agent=custom');
    expect(pressed('agent-tile-tavelo')).toBe(true);
    expect(el('agent-tile-hidden')).toBeNull();
    expect(el('agent-tile-custom')).toBeNull();
    expect(el('new-job-instructions')).toBeNull();
    expect(el('new-job-notes')).not.toBeNull();
  });
});

describe('adding files', () => {
  test('a file picked twice is listed once; unsupported files are ignored by name', async () => {
    const { session } = await signIn();
    await opened(session, '/jobs/new?agent=tobin');
    expect(el('new-job-submit-btn')!.disabled).toBe(true);
    pick('a.dxf');
    pick('a.dxf', 'x.step', 'B.DXF', 'y.pdf');
    expect(listed()).toEqual(['a.dxf', 'B.DXF']);
    expect(alarm()).toBe('已忽略不支持的文件：x.step, y.pdf');
    expect(el('new-job-submit-btn')!.disabled).toBe(false);
    click('remove-file-0');
    expect(listed()).toEqual(['B.DXF']);
  });
});

describe('running a task again', () => {
  test('a version fills in its root’s settings and inputs; another agent drops what it cannot take; the job names the root', async () => {
    const { userId, session } = await signIn(true);
    const worker = seedWorker(userId);
    const root = seedJob(standin, userId, {
      title: 'Bracket',
      builtin_agent: 'tavelo',
      engine: 'codex',
      target_worker_id: worker.id,
      priority: 1,
      status: 'succeeded',
      options: { effort: 'low', locale: 'en', notes: '2 mm', ask_wait_minutes: 45 },
    });
    const version = seedJob(standin, userId, {
      title: 'Bracket R1',
      revision_of: root.id,
      revision_no: 1,
      revision_kind: 'agent',
      status: 'succeeded',
      engine: 'claude-code',
      options: { notes: 'the version’s', ask_wait_minutes: 10 },
    });
    const drawing = seedFile(standin, root.id as string, `${root.id}/input/1-a.DXF`, { name: 'a.DXF' });
    const manual = seedFile(standin, root.id as string, `${root.id}/input/2-manual.pdf`, { name: 'manual.pdf' });
    seedFile(standin, root.id as string, `${root.id}/input/3-redo.json`, { name: '_redo/request.json' });
    seedFile(standin, root.id as string, `${root.id}/output/out.json`, { name: 'out.json', kind: 'output' });

    const router = await opened(session, `/jobs/new?agent=custom&from=${version.id}`);
    await waitFor(() => expect(el('new-job-rerun-of')?.textContent).toContain('再次运行「Bracket」'));
    await waitFor(() => expect(listed()).toEqual(['a.DXF', 'manual.pdf']));
    expect(el(`kept-file-${drawing.id}`)).not.toBeNull();
    expect(el('new-job-title')!.value).toBe('Bracket');
    await waitFor(() => expect(el('new-job-worker')!.value).toBe(worker.id));
    expect(el('new-job-engine')!.value).toBe('codex');
    expect(el('new-job-priority')!.value).toBe('1');
    expect(el('new-job-effort')!.value).toBe('low');

    // A kept input does not stop a new file of the same name.
    pick('a.DXF', 'part.step', 'd.dxf', 'notes.txt');
    expect(listed()).toEqual(['a.DXF', 'manual.pdf', 'a.DXF', 'part.step', 'd.dxf', 'notes.txt']);
    click('agent-tile-tobin');
    expect(listed()).toEqual(['a.DXF', 'a.DXF', 'd.dxf']);
    expect(el(`kept-file-${manual.id}`)).toBeNull();
    await waitFor(() => expect(Object.fromEntries(new URLSearchParams(router.state.location.search))).toEqual({ agent: 'tobin', from: version.id }));
    expect(el('new-job-ask-wait')!.value).toBe('30');

    click('new-job-submit-btn');
    const job = await createdJob(router);
    expect(job).toMatchObject({
      title: 'Bracket',
      instructions: '',
      builtin_agent: 'tobin',
      engine: 'codex',
      target_worker_id: worker.id,
      priority: 1,
      status: 'queued',
      // The pick of the earlier agent is forgotten: the new agent's default shows and is sent.
      options: { effort: 'high', locale: 'en', notes: '2 mm', ask_wait_minutes: 30 },
      metadata: { rerun_of: root.id },
    });
    expect(inputNames(job.id)).toEqual(['a.DXF', 'a.DXF', 'd.dxf']);
    expect(submitCalls(job.id)).toHaveLength(1);
    expect(showToast).toHaveBeenCalledWith({ type: 'success', message: '任务已提交' });
    expect(confirmDialog).not.toHaveBeenCalled();
    expect(standin.misuses).toEqual([]);
  });
});

describe('titles', () => {
  test('an agent with optional inputs, no files and no title saves a draft named after the agent and today, once for a double click', async () => {
    const { userId, session } = await signIn();
    const router = await opened(session, '/jobs/new?agent=data-import');
    expect(el('new-job-title')!.getAttribute('placeholder') ?? (el('new-job-title') as Kit & { placeholder?: string }).placeholder).toBe(
      `数据导入 ${localIsoDate()}`,
    );
    act(() => {
      el('new-job-draft-btn')!.click();
      el('new-job-draft-btn')!.click();
    });
    const job = await createdJob(router);
    expect(job).toMatchObject({ title: `数据导入 ${localIsoDate()}`, status: 'draft', builtin_agent: 'data-import' });
    expect(standin.calls('rest', 'jobs').filter((call) => call.method === 'POST' && call.userId === userId)).toHaveLength(1);
    expect(submitCalls(job.id)).toHaveLength(0);
    expect(showToast).toHaveBeenCalledWith({ type: 'success', message: '草稿已保存' });
  });

  test.each([
    ['an agent job is cut to 200', 'tobin', 200],
    ['a custom task is kept whole', 'custom', 250],
  ])('a typed title of 250 characters for %s (submitted with Ctrl+Enter)', async (_case, agent, length) => {
    const { session } = await signIn(true);
    const router = await opened(session, `/jobs/new?agent=${agent}`);
    type('new-job-title', `${'长'.repeat(250)}  `);
    if (agent === 'custom') type('new-job-instructions', '  Draw the bracket.  ');
    else pick('a.dxf');
    act(() => {
      el('new-job-title')!.dispatchEvent(new KeyboardEvent('keydown', { key: 'Enter', ctrlKey: true, bubbles: true }));
    });
    const job = await createdJob(router);
    expect(job.title).toBe('长'.repeat(length));
    expect(job.instructions).toBe(agent === 'custom' ? 'Draw the bracket.' : '');
    expect(job.status).toBe('queued');
  });
});

describe('worker, engine and effort', () => {
  test('a chosen worker whose only engine is signed out warns and blocks both buttons', async () => {
    const { userId, session } = await signIn();
    const signedOut = seedWorker(userId, { name: 'laptop', engine_status: { codex: { subscription: { kind: 'none' } } } });
    await opened(session, '/jobs/new?agent=tobin');
    pick('a.dxf');
    await waitFor(() => expect(el('new-job-worker')!.querySelectorAll('ix-select-item')).toHaveLength(2));
    expect((el('new-job-worker')!.querySelectorAll('ix-select-item')[1] as Kit).label).toBe('laptop · 空闲 · 无已登录引擎');
    choose('new-job-worker', signedOut.id as string);
    expect(el('new-job-no-engine')).not.toBeNull();
    expect(el('new-job-engine')).toBeNull();
    expect(el('new-job-submit-btn')!.disabled).toBe(true);
    expect(el('new-job-draft-btn')!.disabled).toBe(true);
    click('new-job-submit-btn');
    await new Promise((resolve) => setTimeout(resolve, 50));
    expect(standin.calls('rest', 'jobs').filter((call) => call.method === 'POST' && call.userId === userId)).toHaveLength(0);
  });

  test.each([
    ['no worker at all', false, true],
    ['a shared worker (owned by nobody) that runs the agent', true, false],
  ])('the no-worker warning with %s', async (_case, shared, warned) => {
    const { session } = await signIn();
    const worker = shared ? seedWorker(null as unknown as string, { name: 'shop floor' }) : null;
    try {
      await opened(session, '/jobs/new?agent=tobin');
      const select = () => el('new-job-worker') as Kit & { helperText?: string };
      await waitFor(() => expect(select().helperText).toBeTruthy());
      // Let the workers read answer before judging the warning.
      await new Promise((resolve) => setTimeout(resolve, 100));
      expect(select().helperText!.includes('自己的或共享的')).toBe(warned);
      // Only the user's own workers are offered: "any" alone.
      expect(select().querySelectorAll('ix-select-item')).toHaveLength(1);
    } finally {
      if (worker) standin.db.delete('workers', worker);
    }
  });

  test('with no worker fixed, the agent’s default effort is sent whatever was picked with a worker', async () => {
    const { userId, session } = await signIn();
    const reporting = seedWorker(userId, { engine_status: { codex: { subscription: { kind: 'pro', label: 'Pro' }, efforts: ['low', 'xhigh'] } } });
    const router = await opened(session, '/jobs/new?agent=tobin');
    pick('a.dxf');
    await waitFor(() => expect(el('new-job-worker')!.querySelectorAll('ix-select-item')).toHaveLength(2));
    choose('new-job-worker', reporting.id as string);
    expect((el('new-job-engine')!.querySelector('ix-select-item') as Kit).label).toBe('Codex · Pro');
    // The chosen worker's plan and usage for the engine the job will run on.
    expect(el('new-job-subscription')!.querySelector(`#worker-usage-${reporting.id as string}-codex`)).not.toBeNull();
    expect([...el('new-job-effort')!.querySelectorAll<Kit>('ix-select-item')].map((item) => item.label)).toEqual(['低', '超高']);
    choose('new-job-effort', 'xhigh');
    choose('new-job-worker', 'any');
    expect(el('new-job-effort')).toBeNull();
    expect(el('new-job-subscription')).toBeNull();
    click('new-job-submit-btn');
    const job = await createdJob(router);
    expect(job).toMatchObject({ engine: null, target_worker_id: null, options: { effort: 'high', ask_wait_minutes: 30 } });
  });
});

describe('notes', () => {
  test('a paste the limit cuts short says so until the notes are shorter again', async () => {
    const { session } = await signIn();
    await opened(session, '/jobs/new?agent=tobin');
    const notes = () => el('new-job-notes') as Kit & { warningText?: string };
    const paste = (text: string) => act(() => void fireEvent.paste(notes(), { clipboardData: { getData: () => text } }));
    paste('Q235 2 mm, 50 pcs');
    type('new-job-notes', 'Q235 2 mm, 50 pcs');
    expect(notes().warningText).toBeUndefined();
    paste('x'.repeat(32_000));
    type('new-job-notes', 'x'.repeat(2000));
    expect(notes().warningText).toBe('粘贴的内容超过补充说明的 2000 字上限，超出的部分已截掉。');
    expect(notes().classList.contains('ix-warning')).toBe(true);
    type('new-job-notes', 'x'.repeat(1999));
    expect(notes().warningText).toBeUndefined();
  });
});

describe('a failed creation', () => {
  test('shows the upload while it runs, then the error; the form keeps its input and the draft stays', async () => {
    const { session } = await signIn();
    const router = await opened(session, '/jobs/new?agent=tobin');
    type('new-job-title', 'Keep me');
    pick('a.dxf');
    standin.storage.refuse = { operations: ['upload'] };
    const seen: Record<string, unknown> = {};
    standin.faults.before({ area: 'storage', method: 'POST' }, async () => {
      await waitFor(() => expect(el('new-job-uploading')?.textContent).toBe('正在上传 a.dxf…'));
      Object.assign(seen, { title: el('new-job-title')!.disabled, remove: el('remove-file-0')!.disabled, tile: el('agent-tile-tavelo')!.hasAttribute('disabled') });
    });
    click('new-job-submit-btn');
    // The draft the failure left is named, and the refusal is told in the page's language.
    await waitFor(() => expect(alarm()).toBe('服务器拒绝了这个操作：没有权限。已创建草稿“Keep me”，但输入文件没有全部上传，它没有提交；可在任务列表中删除它。'));
    expect(seen).toEqual({ title: true, remove: true, tile: false });
    expect(el('new-job-uploading')).toBeNull();
    expect(el('new-job-title')!.value).toBe('Keep me');
    expect(listed()).toEqual(['a.dxf']);
    expect(router.state.location.pathname).toBe('/jobs/new');
    const drafts = standin.db.rows('jobs').filter((row) => row.title === 'Keep me');
    expect(drafts.map((row) => row.status)).toEqual(['draft']);
    expect(inputNames(drafts[0]!.id)).toEqual([]);
  });
});

describe('unsaved input', () => {
  test('typed notes hold the page until the user agrees to discard them', async () => {
    const { session } = await signIn();
    const router = await opened(session, '/jobs/new?agent=tobin');
    expect(unloadIsHeld()).toBe(false);
    type('new-job-notes', 'Use 3 mm');
    expect(unloadIsHeld()).toBe(true);
    confirmDialog.mockResolvedValueOnce(false);
    await act(() => router.navigate('/jobs'));
    await waitFor(() => expect(confirmDialog).toHaveBeenCalledTimes(1));
    expect(router.state.location.pathname).toBe('/jobs/new');
    confirmDialog.mockResolvedValueOnce(true);
    await act(() => router.navigate('/jobs'));
    await waitFor(() => expect(router.state.location.pathname).toBe('/jobs'));
  });
});
