// The job page against the stand-in: which version it shows and how it gets there, and the
// task's and the version's actions with their questions and outcomes.
import { act, waitFor } from '@testing-library/react';
import { afterAll, afterEach, describe, expect, test, vi } from 'vitest';
import { nextId, seedJob } from '../../tests/jobsBackend';
import { openJobPage, pageShown } from '../../tests/jobPage';
import type { Row } from '../../standin/db';
import { standinBackend } from '../../tests/standinBackend';

vi.mock('../data/backendClient', async () => (await import('../../tests/standinBackend')).standinBackendModule());
const { confirmDialog, toasts } = vi.hoisted(() => ({ confirmDialog: vi.fn(async (..._: string[]) => true), toasts: [] as string[][] }));
vi.mock('../ui/confirmDialog', () => ({ confirmDialog }));
vi.mock('../ui/toast', async (original) => ({
  ...(await original<object>()),
  showNoticeToast: (type: string, title: string, message?: string) => toasts.push([type, title, ...(message ? [message] : [])]),
  showErrorToast: (title: string, error: unknown) => toasts.push(['error', title, String((error as Error)?.message ?? error)]),
  showSuccessToast: (message: string) => toasts.push(['success', message]),
}));

const { standin, backendClient } = await standinBackend();
const { resetGuards, registerGuard, activeGuard } = await import('../platform/unsavedGuard');
const { versionPage } = await import('./JobPage');

afterAll(() => backendClient.removeAllChannels());
afterEach(() => {
  resetGuards();
  standin.faults.clear();
  confirmDialog.mockReset().mockImplementation(async () => true);
  toasts.length = 0;
});

type KitButton = HTMLElement & { disabled: boolean };
const el = <T extends HTMLElement = KitButton>(id: string) => document.getElementById(id) as T | null;
const click = (id: string) => act(() => el(id)!.click());
const statusOf = (id: string) => standin.db.find('jobs', 'id', id)?.status;
const headerTitle = () => document.querySelector<HTMLElement & { headerTitle: string }>('ix-content-header')!.headerTitle;

/** A task of the owner: its root and versions R1, R2… with the given fields. */
function seedTask(owner: string, root: Row = {}, versions: Row[] = []) {
  const task = seedJob(standin, owner, { status: 'succeeded', ...root });
  const rows = versions.map((fields, i) =>
    seedJob(standin, owner, { revision_of: task.id, revision_no: i + 1, revision_kind: 'agent', base_job_id: task.id, status: 'succeeded', builtin_agent: task.builtin_agent, ...fields }),
  );
  return { task, versions: rows, id: task.id as string };
}

describe('which version shows', () => {
  test('a version’s id lands on its root’s page with v set, the other keys kept, in place of the entry', async () => {
    let ids!: ReturnType<typeof seedTask>;
    const { router } = await openJobPage((owner) => {
      ids = seedTask(owner, { builtin_agent: 'tobin' }, [{}, { status: 'failed' }]);
      return `/jobs/${ids.versions[1]!.id}?part=p1&v=9`;
    });
    await waitFor(() => expect(router.state.location.pathname).toBe(`/jobs/${ids.id}`));
    expect(new URLSearchParams(router.state.location.search).get('v')).toBe('2');
    expect(new URLSearchParams(router.state.location.search).get('part')).toBe('p1');
    expect(router.state.historyAction).toBe('REPLACE');
    await pageShown();
    expect(el('version-chip-2')!.getAttribute('aria-pressed')).toBe('true');
    // Back goes where the user came from, not to the version's id.
    await act(() => router.navigate(-1));
    expect(router.state.location.pathname).toBe('/jobs');
  });

  test.each([
    ['a job id', '0b8e5c1e-2f4a-4c7d-9a10-3e5f7a9b1c2d', { pathname: '/jobs/0b8e5c1e-2f4a-4c7d-9a10-3e5f7a9b1c2d', search: '?compare=1&v=3' }],
    // A root id that is no job id never becomes part of a path of the program.
    ['a path', '../settings', null],
    ['a query', 'x?y=1', null],
  ])('the page of a version whose root is %s', (_, root, page) => {
    expect(versionPage({ revision_of: root, revision_no: 3 }, '?compare=1&v=0')).toEqual(page);
  });

  test('a task that is not there shows so, with the way back to the jobs', async () => {
    const { router } = await openJobPage(() => `/jobs/${nextId()}`);
    await pageShown();
    expect(headerTitle()).toBe('任务不存在或无权访问');
    click('job-not-found-back');
    expect(router.state.location.pathname).toBe('/jobs');
  });

  test('an id that is no job id is not found either; a read answered 500 is a failure with a retry, which shows the task', async () => {
    await openJobPage(() => '/jobs/not-a-job-id');
    await pageShown();
    expect(headerTitle()).toBe('任务不存在或无权访问');
    document.body.innerHTML = '';

    // The job, the task's root and its versions.
    for (const nth of [1, 2, 3]) standin.faults.failOn({ area: 'rest', method: 'GET', path: 'jobs' }, { status: 500, body: { code: 'XX000', message: 'the database is down' } }, nth);
    let id = '';
    await openJobPage((owner) => (id = seedTask(owner).id) && `/jobs/${id}`);
    await waitFor(() => expect(el('job-read')?.textContent).toContain('the database is down'));
    expect(headerTitle()).toBe('无法读取此任务');
    click('job-read-retry');
    await waitFor(() => expect(el('job-read')).toBeNull());
    expect(el('job-not-found-back')).toBeNull();
  });

  test('another user’s task is not found', async () => {
    const other = standin.createUser({ email: `other-${nextId()}@example.test`, password: 'other-password' });
    const { id } = seedTask(other.id);
    await openJobPage(() => `/jobs/${id}`);
    await pageShown();
    expect(el('job-not-found-back')).not.toBeNull();
  });

  test('v names the shown version; without it the current one shows; the header shows its status, waiting included', async () => {
    let ids!: ReturnType<typeof seedTask>;
    const { router } = await openJobPage((owner) => {
      ids = seedTask(owner, { builtin_agent: 'tobin' }, [{}, { status: 'running', waiting_until: '2030-01-01T00:00:00Z' }]);
      return `/jobs/${ids.id}`;
    });
    await pageShown();
    // R1 is the latest that succeeded.
    expect(el('version-chip-1')!.getAttribute('aria-pressed')).toBe('true');
    expect(document.querySelector('ix-content-header .rk-status-pill')!.className).toContain('rk-status--succeeded');
    click('version-chip-2');
    expect(router.state.location.search).toBe('?v=2');
    expect(router.state.historyAction).toBe('PUSH');
    await waitFor(() => expect(document.querySelector('ix-content-header .rk-status-pill')!.className).toContain('rk-status--waiting'));
  });
});

describe('deleting the task', () => {
  /** Waits for the task on the page, presses Delete and waits for the action to end. */
  async function pressDelete(id: string, button = 'job-delete-btn') {
    await waitFor(() => expect(el(button)?.disabled).toBe(false));
    click(button);
    await waitFor(() => expect(confirmDialog).toHaveBeenCalled());
    await waitFor(() => expect(toasts.length).toBeGreaterThan(0));
    return statusOf(id);
  }

  test.each([
    ['a finished job alone', {}, [], 'job-delete-btn', ['删除任务', '任务将被永久删除，包括其输入、输出文件和执行记录。', '删除任务', '取消'], '任务已删除'],
    ['a job with versions', {}, [{ status: 'failed' }], 'job-delete-btn', ['删除任务', '任务及其所有版本将被永久删除，包括输入、输出文件和执行记录。', '删除任务', '取消'], '任务已删除'],
    ['a draft', { status: 'draft' }, [], 'job-delete-draft-btn', ['删除草稿', '草稿及其附件将被永久删除。', '删除草稿', '取消'], '草稿已删除'],
  ])('%s: asked, deleted, announced; the page leaves without holding on to unsaved input', async (_, root, versions, button, question, toast) => {
    let id!: string;
    const { router } = await openJobPage((owner) => (id = seedTask(owner, root, versions).id, `/jobs/${id}`));
    await pageShown();
    registerGuard({ pending: () => true, ask: async () => false });
    expect(await pressDelete(id, button)).toBeUndefined();
    expect(confirmDialog.mock.calls[0]).toEqual(question);
    expect(toasts).toEqual([['success', toast]]);
    await waitFor(() => expect(router.state.location.pathname).toBe('/jobs'));
    expect(activeGuard()).toBeNull();
  });

  test('a version that shows up while the question is open stops the deletion before anything is removed', async () => {
    let id!: string;
    const { queryClient } = await openJobPage((owner) => (id = seedTask(owner).id, `/jobs/${id}`));
    await pageShown();
    confirmDialog.mockImplementation(async () => {
      // Another window queues a revision; the change feed brings it into the cached task. The
      // test is still inside the testing library's waitFor; a second one nested in it would turn
      // React's act checks back on when it ends, so this wait is vitest's.
      seedJob(standin, standin.db.find('jobs', 'id', id)!.owner_id as string, { revision_of: id, revision_no: 1, revision_kind: 'agent', status: 'queued' });
      await vi.waitFor(() => expect(queryClient.getQueryData<{ versions: unknown[] }>(['task', id])?.versions).toHaveLength(1));
      return true;
    });
    const deletes = () => standin.calls('rest', 'jobs').filter((call) => call.method === 'DELETE').length;
    const before = deletes();
    expect(await pressDelete(id)).toBe('succeeded');
    expect(toasts).toEqual([['error', '出错了', '正在做 R1，先取消再删除']]);
    expect(deletes()).toBe(before);
  });

  test.each([
    ['a version the page has not heard of started', (id: string, owner: string) => void seedJob(standin, owner, { revision_of: id, revision_no: 1, revision_kind: 'agent', status: 'running' }), '正在做 R1，先取消再删除', 'succeeded'],
    ['the job was run again meanwhile', (id: string) => void standin.db.update('jobs', standin.db.find('jobs', 'id', id)!, { status: 'queued' }), '任务未能删除，请刷新后重试。', 'queued'],
  ])('a deletion that removes nothing because %s: the task is read again and says why', async (_, change, text, status) => {
    let id!: string;
    await openJobPage((owner) => (id = seedTask(owner).id, `/jobs/${id}`), { feed: false });
    await pageShown();
    confirmDialog.mockImplementation(async () => {
      change(id, standin.db.find('jobs', 'id', id)!.owner_id as string);
      return true;
    });
    expect(await pressDelete(id)).toBe(status);
    expect(toasts).toEqual([['error', '出错了', text]]);
  });

  test('a backend error is shown as it is; the task stays', async () => {
    let id!: string;
    const { router } = await openJobPage((owner) => (id = seedTask(owner).id, `/jobs/${id}`));
    await pageShown();
    standin.faults.failOn({ area: 'rest', method: 'DELETE', path: 'jobs' }, { status: 500, body: { code: 'XX000', message: 'disk on fire' } });
    expect(await pressDelete(id)).toBe('succeeded');
    expect(toasts).toEqual([['error', '出错了', 'disk on fire']]);
    expect(router.state.location.pathname).toBe(`/jobs/${id}`);
  });

  test('while a version runs the button is disabled and says why', async () => {
    let id!: string;
    await openJobPage((owner) => (id = seedTask(owner, {}, [{}, { status: 'claimed' }]).id, `/jobs/${id}`));
    await pageShown();
    expect(el('job-delete-btn')!.disabled).toBe(true);
    expect(document.querySelector('ix-tooltip')!.textContent).toBe('正在做 R2，先取消再删除');
  });
});

describe('submitting, cancelling and running again', () => {
  test('a draft is submitted to the queue', async () => {
    let id!: string;
    await openJobPage((owner) => (id = seedTask(owner, { status: 'draft' }).id, `/jobs/${id}`));
    await pageShown();
    click('job-submit-draft-btn');
    await waitFor(() => expect(toasts).toEqual([['success', '任务已提交']]));
    expect(statusOf(id)).toBe('queued');
    await waitFor(() => expect(el('job-submit-draft-btn')).toBeNull());
  });

  test.each([
    ['the running root', { status: 'running' }, [], '取消任务', '任务已取消', 0],
    ['the latest active version, not the root', {}, [{ status: 'running' }, { status: 'queued' }], '取消 R2', 'R2 已取消', 2],
  ])('Cancel stops %s after asking', async (_, root, versions, label, toast, n) => {
    let ids!: ReturnType<typeof seedTask>;
    await openJobPage((owner) => ((ids = seedTask(owner, root, versions)), `/jobs/${ids.id}`));
    await pageShown();
    expect(el('job-cancel-btn')!.textContent).toBe(label);
    click('job-cancel-btn');
    await waitFor(() => expect(toasts).toEqual([['info', toast]]));
    expect(confirmDialog.mock.calls[0]).toEqual([label, '正在执行的智能体会被停止，已产生的过程记录会保留。', label, '返回']);
    const target = n === 0 ? ids.task : ids.versions[n - 1]!;
    expect(statusOf(target.id as string)).toBe('cancelled');
  });

  // The button was shown for a state the job has left meanwhile (another window, a worker), or for
  // a draft the new-job page would not have queued: the user is told in words, nothing is queued.
  test.each<[string, Row, (id: string) => void, string, string, string]>([
    ['a cancel whose question the job outran', { status: 'running' }, (id) => confirmDialog.mockImplementation(async () => (standin.db.update('jobs', standin.db.find('jobs', 'id', id)!, { status: 'succeeded' }), true)), 'job-cancel-btn', '任务已经结束，无需取消。', 'succeeded'],
    ['a submit of a draft submitted elsewhere', { status: 'draft' }, (id) => standin.db.update('jobs', standin.db.find('jobs', 'id', id)!, { status: 'queued' }), 'job-submit-draft-btn', '任务已不是草稿，没有再次提交。', 'queued'],
    ['a submit of an agent’s draft without inputs', { status: 'draft', builtin_agent: 'tavelo' }, () => {}, 'job-submit-draft-btn', '这个草稿没有输入文件，提交后无法执行。请删除草稿，再新建任务。', 'draft'],
  ])('%s says so', async (_case, root, meanwhile, button, said, status) => {
    let id!: string;
    await openJobPage((owner) => (id = seedTask(owner, root).id, `/jobs/${id}`));
    await pageShown();
    meanwhile(id);
    click(button);
    await waitFor(() => expect(toasts).toEqual([['error', '出错了', said]]));
    expect(statusOf(id)).toBe(status);
  });

  test('answering No to Cancel leaves the job running', async () => {
    let id!: string;
    await openJobPage((owner) => (id = seedTask(owner, { status: 'running' }).id, `/jobs/${id}`));
    await pageShown();
    confirmDialog.mockImplementation(async () => false);
    click('job-cancel-btn');
    await waitFor(() => expect(confirmDialog).toHaveBeenCalled());
    await waitFor(() => expect(el('job-cancel-btn')!.disabled).toBe(false));
    expect(statusOf(id)).toBe('running');
    expect(toasts).toEqual([]);
  });

  test('Run again opens the new-job page with the task’s agent and its id; a custom task offers it only to administrators', async () => {
    let id!: string;
    const { router } = await openJobPage((owner) => (id = seedTask(owner, { builtin_agent: 'tobin', status: 'failed' }).id, `/jobs/${id}`));
    await pageShown();
    click('job-rerun-btn');
    expect(`${router.state.location.pathname}${router.state.location.search}`).toBe(`/jobs/new?agent=tobin&from=${id}`);

    await openJobPage((owner) => `/jobs/${seedTask(owner, { status: 'failed' }).id}`);
    await pageShown();
    expect(el('job-rerun-btn')).toBeNull();
  });
});

describe('version actions', () => {
  test('Make current moves the current version at once: its button goes, and the other version offers it', async () => {
    let ids!: ReturnType<typeof seedTask>;
    await openJobPage((owner) => ((ids = seedTask(owner, { builtin_agent: 'tobin' }, [{}, {}])), `/jobs/${ids.id}?v=1`));
    await pageShown();
    click('version-make-current');
    await waitFor(() => expect(toasts).toEqual([['success', '已将 R1 设为当前版本']]));
    expect(standin.db.find('jobs', 'id', ids.id)!.current_version_id).toBe(ids.versions[0]!.id);
    await waitFor(() => expect(el('version-make-current')).toBeNull());
    expect(el('version-chip-1')!.querySelector('.rk-version-chip__current')).not.toBeNull();
    click('version-chip-2');
    await waitFor(() => expect(el('version-make-current')).not.toBeNull());
  });

  test('deleting a failed version asks, deletes it with its files and shows the current version in place of the entry', async () => {
    let ids!: ReturnType<typeof seedTask>;
    const { router } = await openJobPage((owner) => ((ids = seedTask(owner, { builtin_agent: 'tobin' }, [{}, { status: 'failed' }])), `/jobs/${ids.id}?v=2`));
    await pageShown();
    const failed = ids.versions[1]!.id as string;
    standin.storage.put('job-artifacts', `${failed}/output/log.txt`, 'log');
    click('version-delete');
    await waitFor(() => expect(toasts).toEqual([['success', 'R2 已删除']]));
    expect(confirmDialog.mock.calls[0]).toEqual(['删除 R2', 'R2 及其文件将被永久删除，其他版本不受影响。', '删除 R2', '取消']);
    expect(statusOf(failed)).toBeUndefined();
    expect(standin.storage.get('job-artifacts', `${failed}/output/log.txt`)).toBeUndefined();
    expect(router.state.location.search).toBe('');
    expect(router.state.historyAction).toBe('REPLACE');
    await waitFor(() => expect(el('version-chip-2')).toBeNull());
    expect(el('version-chip-1')!.getAttribute('aria-pressed')).toBe('true');
  });

  test('a version that was run again meanwhile is not deleted, and says so', async () => {
    let ids!: ReturnType<typeof seedTask>;
    await openJobPage((owner) => ((ids = seedTask(owner, { builtin_agent: 'tobin' }, [{ status: 'cancelled' }])), `/jobs/${ids.id}?v=1`), { feed: false });
    await pageShown();
    confirmDialog.mockImplementation(async () => {
      standin.db.update('jobs', standin.db.find('jobs', 'id', ids.versions[0]!.id)!, { status: 'queued' });
      return true;
    });
    click('version-delete');
    await waitFor(() => expect(toasts).toEqual([['error', '出错了', 'R1 未能删除：它正在做、已经完成或已被删除。']]));
    expect(statusOf(ids.versions[0]!.id as string)).toBe('queued');
  });

  test('for an agent without a compare view or review panel, their actions are not offered', async () => {
    await openJobPage((owner) => `/jobs/${seedTask(owner, { builtin_agent: 'plain' }, [{}]).id}?compare=0`);
    await pageShown();
    expect(['version-compare', 'version-review'].map((id) => el(id))).toEqual([null, null]);
    expect(document.querySelector('#compare')).toBeNull();
  });
});
