// The job list against the stand-in: filters from the URL, search and selection, and bulk
// actions that go on past a failure and report how many went through.
import { act, render, waitFor } from '@testing-library/react';
import { createMemoryRouter, RouterProvider } from 'react-router';
import { afterAll, beforeEach, describe, expect, test, vi } from 'vitest';
import { jobsBackend, seedJob, signInUser } from '../../tests/jobsBackend';
import { storeWrapper } from '../../tests/storeWrapper';
import type { Row } from '../../standin/db';
import type { AuthSession } from '../data/records';

vi.mock('../data/backendClient', async () => (await import('../../tests/standinBackend')).standinBackendModule());
vi.mock('../ui/confirmDialog', () => ({ confirmDialog: vi.fn(async () => true) }));
vi.mock('../ui/toast', () => ({ showNoticeToast: vi.fn(), showErrorToast: vi.fn() }));

const backend = await jobsBackend();
const { backendClient, standin } = backend;
const { sessionAtom } = await import('../state/session');
const { confirmDialog } = await import('../ui/confirmDialog');
const { showNoticeToast } = await import('../ui/toast');
const { JobsPage } = await import('./JobsPage');

afterAll(() => standin.close());
beforeEach(() => {
  vi.mocked(confirmDialog).mockClear();
  vi.mocked(showNoticeToast).mockClear();
  standin.faults.clear();
});

let minute = 0;
/** Seeds the user's roots, the first given the newest. */
function seedRoots(owner: string, rows: Row[]): Row[] {
  const base = Date.parse('2026-03-01T12:00:00Z') + (minute += 100) * 60_000;
  return rows.map((fields, index) => seedJob(standin, owner, { created_at: new Date(base - index * 60_000).toISOString(), ...fields }));
}

/** A signed-in user with these roots, and the job list open at `url`. */
async function openList(rows: Row[], url = '/jobs') {
  const owner = await signInUser(backend);
  const seeded = seedRoots(owner, rows);
  const { data } = await backendClient.auth.getSession();
  const { store, wrapper: Wrapper } = storeWrapper();
  store.set(sessionAtom, data.session as unknown as AuthSession);
  const router = createMemoryRouter(
    [
      { path: '/jobs', element: <JobsPage /> },
      { path: '*', element: <p>elsewhere</p> },
    ],
    { initialEntries: [url] },
  );
  render(
    <Wrapper>
      <RouterProvider router={router} />
    </Wrapper>,
  );
  await waitFor(() => expect(document.querySelector('.rk-table, ix-empty-state')).not.toBeNull(), { timeout: 10_000 });
  return { seeded, router, ids: seeded.map((row) => row.id as string) };
}

type KitButton = HTMLElement & { variant: string; disabled: boolean; loading: boolean };
const el = <T extends HTMLElement = KitButton>(id: string) => document.getElementById(id) as T | null;
const shownRows = () => [...document.querySelectorAll('tbody tr')].map((row) => row.id.replace('job-row-', ''));
const filterButtons = () => [...document.querySelectorAll<KitButton>('[id^="jobs-filter-"]')].map((b) => `${b.id.slice(12)}:${b.variant}:${b.textContent}`);
const kitEvent = (id: string, name: string, detail: unknown) =>
  act(() => void el(id)!.dispatchEvent(new CustomEvent(name, { detail, bubbles: true })));
const select = (...ids: string[]) => ids.forEach((id) => kitEvent(`job-select-${id}`, 'checkedChange', true));
const click = (id: string) => act(() => el(id)!.click());
const statusOf = (id: string) => standin.db.find('jobs', 'id', id)?.status;

describe('filters', () => {
  test('an unknown filter shows every job with All chosen; Cancelled and Draft hide while empty', async () => {
    const { ids } = await openList([{ status: 'succeeded' }, { status: 'running' }, { status: 'failed' }], '/jobs?filter=done');
    expect(shownRows()).toEqual(ids);
    expect(filterButtons()).toEqual(['all:primary:全部 (3)', 'active:secondary:进行中 (1)', 'succeeded:secondary:已完成 (1)', 'failed:secondary:失败 (1)']);
  });

  test('a chosen filter stays even with nothing to match; choosing All clears the URL without a new entry', async () => {
    const { router } = await openList([{ status: 'succeeded' }], '/jobs?filter=cancelled');
    expect(filterButtons()).toContain('cancelled:primary:已取消 (0)');
    expect(document.querySelector<HTMLElement & { header: string }>('ix-empty-state')!.header).toBe('没有符合条件的任务');
    click('jobs-filter-all');
    expect(router.state.location.search).toBe('');
    expect(router.state.historyAction).toBe('REPLACE');
    expect(filterButtons().some((text) => text.startsWith('cancelled'))).toBe(false);
  });

  test('with more roots than the list reads, the counts are the backend’s and the header says which roots are shown', async () => {
    // The list reads the newest 500: 499 succeeded and 1 failed; 3 older failed ones stay out.
    const rows = [...Array.from({ length: 499 }, () => ({ status: 'succeeded' })), ...Array.from({ length: 4 }, () => ({ status: 'failed' }))];
    await openList(rows, '/jobs?filter=failed');
    await waitFor(() => expect(filterButtons()).toEqual(['all:secondary:全部 (503)', 'active:secondary:进行中 (0)', 'succeeded:secondary:已完成 (499)', 'failed:primary:失败 (4)']));
    expect(document.querySelector('.rk-panel__title')?.textContent).toBe('失败 (最新 1 个，共 4 个)');
  }, 60_000);
});

describe('selection and bulk buttons', () => {
  test('3 drafts and 2 agent jobs that succeeded: Submit (3), Run again (2), Delete (5), Cancel disabled', async () => {
    const { ids } = await openList([
      { status: 'draft' },
      { status: 'succeeded', builtin_agent: 'tobin' },
      { status: 'draft' },
      { status: 'succeeded', builtin_agent: 'tavelo' },
      { status: 'draft' },
      { status: 'running' },
    ]);
    select(...ids.slice(0, 5));
    expect(el('jobs-selected-count')!.textContent).toBe('已选 5 项');
    const look = (action: string) => [el(`jobs-bulk-${action}-btn`)!.textContent, el(`jobs-bulk-${action}-btn`)!.disabled];
    expect(look('submit')).toEqual(['提交（3）', false]);
    expect(look('rerun')).toEqual(['再次运行（2）', false]);
    expect(look('delete')).toEqual(['删除（5）', false]);
    expect(look('cancel')).toEqual(['取消任务（0）', true]);
  });

  test('typing a search clears the selection and filters titles, instructions, engines and agents', async () => {
    const { ids } = await openList([
      { title: 'Bracket', status: 'draft' },
      { title: 'Cover', status: 'draft', engine: 'codex' },
      { title: 'Panel', status: 'draft', instructions: 'use CODEX here' },
    ]);
    select(ids[0]!);
    expect(el('jobs-selected-count')).not.toBeNull();
    kitEvent('jobs-search-input', 'valueChange', '  Codex ');
    expect(el('jobs-selected-count')).toBeNull();
    expect(shownRows()).toEqual([ids[1], ids[2]]);
    expect(document.querySelector('.rk-panel__title')?.textContent).toBe('全部 (2)');
  });

  test('roots hidden by the filter do not count as selected', async () => {
    const { ids, router } = await openList([{ status: 'draft' }, { status: 'failed', builtin_agent: 'tobin' }]);
    select(...ids);
    await act(() => router.navigate('/jobs?filter=failed'));
    // The filter came from the URL, not from a button, so the selection was kept but only the
    // shown root counts.
    expect(el('jobs-selected-count')!.textContent).toBe('已选 1 项');
    expect(el('jobs-bulk-submit-btn')!.disabled).toBe(true);
  });
});

describe('bulk actions', () => {
  test('submitting 4 drafts of which the second fails submits the three others and reports 3 of 4', async () => {
    const { ids } = await openList([{ status: 'draft' }, { status: 'draft' }, { status: 'draft' }, { status: 'draft' }]);
    standin.faults.failOn({ area: 'rest', method: 'POST', path: 'rpc/submit_job' }, { status: 400, body: { code: 'P0001', message: 'the queue is closed' } }, 2);
    select(...ids);
    click('jobs-bulk-submit-btn');
    await waitFor(() => expect(showNoticeToast).toHaveBeenCalled());
    expect(ids.map(statusOf)).toEqual(['queued', 'draft', 'queued', 'queued']);
    expect(vi.mocked(showNoticeToast).mock.calls).toEqual([['warning', '完成 3 / 4 个任务', 'the queue is closed']]);
    expect(confirmDialog).not.toHaveBeenCalled();
    await waitFor(() => expect(el('jobs-selected-count')).toBeNull());
  });

  test('a double click runs the action once', async () => {
    const { ids } = await openList([{ status: 'draft' }, { status: 'draft' }]);
    const before = standin.calls('rest', 'rpc/submit_job').length;
    select(...ids);
    act(() => {
      el('jobs-bulk-submit-btn')!.click();
      el('jobs-bulk-submit-btn')!.click();
    });
    await waitFor(() => expect(showNoticeToast).toHaveBeenCalledWith('success', '已提交 2 个任务', undefined));
    expect(standin.calls('rest', 'rpc/submit_job').length - before).toBe(2);
  });

  test('every submit failing is an error toast with done 0', async () => {
    const { ids } = await openList([{ status: 'draft' }]);
    standin.faults.failOn({ area: 'rest', method: 'POST', path: 'rpc/submit_job' }, { status: 400, body: { code: 'P0001', message: 'no' } });
    select(...ids);
    click('jobs-bulk-submit-btn');
    await waitFor(() => expect(showNoticeToast).toHaveBeenCalledWith('error', '完成 0 / 1 个任务', 'no'));
  });

  test('deleting 2 finished roots of which one has a running version asks about 1 and notes the kept one', async () => {
    const { ids } = await openList([{ status: 'succeeded' }, { status: 'failed' }]);
    seedJob(standin, standin.db.find('jobs', 'id', ids[1]!)!.owner_id as string, { revision_of: ids[1], revision_no: 1, revision_kind: 'agent', status: 'running' });
    await act(() => el('jobs-refresh-btn')!.click());
    await waitFor(() => expect(document.querySelector(`#job-row-${ids[1]} .rk-open-revision`)).not.toBeNull());
    select(...ids);
    expect(el('jobs-bulk-delete-btn')!.textContent).toBe('删除（1）');
    click('jobs-bulk-delete-btn');
    await waitFor(() => expect(showNoticeToast).toHaveBeenCalledWith('success', '已删除 1 个任务', undefined));
    expect(vi.mocked(confirmDialog).mock.calls).toEqual([
      [
        '删除选中的任务？',
        '选中的 1 个任务（草稿或已结束）将连同其所有版本、文件和执行记录被永久删除。进行中的任务不受影响。正在做新版本的 1 个任务会保留，在任务页取消新版本后才能删除。',
        '删除（1）',
        '返回',
      ],
    ]);
    expect(statusOf(ids[0]!)).toBeUndefined();
    expect(statusOf(ids[1]!)).toBe('failed');
    await waitFor(() => expect(shownRows()).toEqual([ids[1]]));
  });

  test('a delete that fails after a first slice of roots went counts the deleted ones', async () => {
    // Deletes go a hundred roots at a time; the second slice's delete fails.
    const { ids } = await openList(Array.from({ length: 101 }, () => ({ status: 'succeeded' })));
    standin.faults.failOn({ area: 'rest', method: 'DELETE', path: 'jobs' }, { status: 500, body: { code: 'XX000', message: 'disk full' } }, 2);
    kitEvent('jobs-select-all', 'checkedChange', true);
    click('jobs-bulk-delete-btn');
    // A hundred roots' files and rows take a while under a loaded test run.
    await waitFor(() => expect(showNoticeToast).toHaveBeenCalledWith('warning', '完成 100 / 101 个任务', 'disk full'), { timeout: 20_000 });
    expect(ids.filter((id) => statusOf(id) !== undefined)).toHaveLength(1);
  }, 40_000);

  test('a refused confirmation cancels nothing', async () => {
    const { ids } = await openList([{ status: 'running' }]);
    vi.mocked(confirmDialog).mockResolvedValueOnce(false);
    select(...ids);
    click('jobs-bulk-cancel-btn');
    await waitFor(() => expect(confirmDialog).toHaveBeenCalled());
    await new Promise((resolve) => setTimeout(resolve, 50));
    expect(statusOf(ids[0]!)).toBe('running');
    expect(showNoticeToast).not.toHaveBeenCalled();
    expect(el('jobs-selected-count')).not.toBeNull();
  });

  test('a delete that removes fewer than asked without an error asks to refresh', async () => {
    const { ids } = await openList([{ status: 'succeeded' }, { status: 'failed' }]);
    // Another window submits a new version of the second between the list and the delete.
    standin.faults.before({ area: 'rest', method: 'GET', path: 'jobs' }, () => {
      standin.seed('jobs', { owner_id: standin.db.find('jobs', 'id', ids[1]!)!.owner_id, revision_of: ids[1], revision_no: 1, revision_kind: 'agent', status: 'queued' });
    });
    select(...ids);
    click('jobs-bulk-delete-btn');
    await waitFor(() => expect(showNoticeToast).toHaveBeenCalledWith('warning', '完成 1 / 2 个任务', '其余任务未能处理，请刷新后重试。'));
  });
});
