// The overview against the stand-in: job counts from the root's own status, online workers
// by heartbeat, the newest jobs, and the tiles' links into the job list.
import { act, render, waitFor } from '@testing-library/react';
import { createMemoryRouter, RouterProvider } from 'react-router';
import { afterAll, describe, expect, test, vi } from 'vitest';
import { jobsBackend, nextId, seedJob, signInUser } from '../../tests/jobsBackend';
import { storeWrapper } from '../../tests/storeWrapper';
import type { Row } from '../../standin/db';
import type { AuthSession } from '../data/records';

vi.mock('../data/backendClient', async () => (await import('../../tests/standinBackend')).standinBackendModule());

const backend = await jobsBackend();
const { backendClient, standin } = backend;
const { sessionAtom } = await import('../state/session');
const { DashboardPage, RECENT_JOBS } = await import('./DashboardPage');

afterAll(() => standin.close());

const ago = (ms: number) => new Date(Date.now() - ms).toISOString();

async function openOverview(jobs: Row[], workers: Row[] = []) {
  const owner = await signInUser(backend);
  jobs.forEach((fields, index) => seedJob(standin, owner, { created_at: new Date(Date.parse('2026-03-01T12:00:00Z') - index * 60_000).toISOString(), ...fields }));
  if (workers.length) standin.seed('workers', workers.map((fields) => ({ owner_id: owner, engines: [], ...fields })));
  const { data } = await backendClient.auth.getSession();
  const { store, wrapper: Wrapper } = storeWrapper();
  store.set(sessionAtom, data.session as unknown as AuthSession);
  const router = createMemoryRouter(
    [
      { path: '/', element: <DashboardPage /> },
      { path: '*', element: <p>elsewhere</p> },
    ],
    { initialEntries: ['/'] },
  );
  render(
    <Wrapper>
      <RouterProvider router={router} />
    </Wrapper>,
  );
  await waitFor(() => expect(document.querySelector('.rk-table, ix-empty-state')).not.toBeNull());
  return router;
}

const tile = (id: string) => document.getElementById(id)!;
const tileText = (id: string) =>
  ['.rk-kpi__value', '.rk-kpi__caption'].map((part) => tile(id).querySelector(part)!.textContent).join(' | ');

describe('DashboardPage', () => {
  test('counts roots by their own status and workers by their heartbeat', async () => {
    const working = nextId();
    const router = await openOverview(
      [
        { status: 'running' },
        { status: 'claimed' },
        { status: 'queued' },
        // A finished root with a running version counts as succeeded, not as active.
        { id: working, status: 'succeeded' },
        { revision_of: working, revision_no: 1, revision_kind: 'agent', status: 'running' },
        { status: 'failed' },
        { status: 'failed' },
        { status: 'draft' },
      ],
      [
        { name: 'a', status: 'idle', last_heartbeat_at: ago(10_000) },
        { name: 'b', status: 'busy', last_heartbeat_at: ago(10_000) },
        { name: 'c', status: 'idle', last_heartbeat_at: ago(120_000) },
      ],
    );
    await waitFor(() => expect(tileText('kpi-workers')).toBe('2 / 3 | 1 个空闲'));
    expect(tileText('kpi-active')).toBe('3 | 2 个执行中 · 1 个排队');
    expect(tileText('kpi-succeeded')).toMatch(/^1 \| /);
    expect(tileText('kpi-failed')).toMatch(/^2 \| /);
    expect(tile('kpi-failed').className).toBe('rk-kpi rk-kpi--alarm');
    expect(document.querySelectorAll('tbody tr')).toHaveLength(7);
    expect(document.querySelector('.rk-panel__head ix-button')?.textContent).toBe('查看全部 (7)');
    act(() => tile('kpi-active').click());
    expect(router.state.location.pathname + router.state.location.search).toBe('/jobs?filter=active');
  });

  test('no failures and no worker online: neutral tiles; only the newest jobs are listed', async () => {
    await openOverview(
      Array.from({ length: RECENT_JOBS + 2 }, () => ({ status: 'succeeded' })),
      [{ name: 'old', status: 'idle', last_heartbeat_at: null }],
    );
    await waitFor(() => expect(tileText('kpi-workers')).toBe('0 / 1 | 没有在线的执行节点'));
    expect(tileText('kpi-failed')).toBe('0 | 没有失败的任务');
    expect([tile('kpi-failed').className, tile('kpi-workers').className]).toEqual(['rk-kpi', 'rk-kpi']);
    expect(document.querySelectorAll('tbody tr')).toHaveLength(RECENT_JOBS);
  });

  test('with more roots than the list reads, the tiles and the link count what the backend holds', async () => {
    // The list reads the newest 500: 499 succeeded and 1 failed; 3 older failed ones stay out.
    await openOverview([...Array.from({ length: 499 }, () => ({ status: 'succeeded' })), ...Array.from({ length: 4 }, () => ({ status: 'failed' }))]);
    await waitFor(() => expect(tileText('kpi-failed')).toMatch(/^4 \| /));
    expect(tileText('kpi-succeeded')).toMatch(/^499 \| /);
    expect(tileText('kpi-active')).toBe('0 | 0 个执行中 · 0 个排队');
    expect(document.querySelector('.rk-panel__head ix-button')?.textContent).toBe('查看全部 (503)');
  }, 60_000);

  test('without jobs, an empty state leads to a new job', async () => {
    const router = await openOverview([]);
    const empty = document.querySelector<HTMLElement & { header: string }>('ix-empty-state')!;
    expect(empty.header).toBe('还没有任务');
    act(() => void empty.dispatchEvent(new CustomEvent('actionClick', { bubbles: true })));
    expect(router.state.location.pathname).toBe('/jobs/new');
  });
});
