// The job page against the stand-in: which version it shows and how it gets there, and the
// task's and the version's actions with their questions and outcomes.
import { act, waitFor } from '@testing-library/react';
import { afterAll, afterEach, describe, expect, test, vi } from 'vitest';
import { nextId, seedJob } from '../../tests/jobsBackend';
import { openJobPage, pageShown } from '../../tests/jobPage';
import type { Row } from '../../standin/db';

vi.mock('../data/backendClient', async () => (await import('../../tests/standinBackend')).standinBackendModule());
const { confirmDialog, toasts } = vi.hoisted(() => ({ confirmDialog: vi.fn(async (..._: string[]) => true), toasts: [] as string[][] }));
vi.mock('../ui/confirmDialog', () => ({ confirmDialog }));
vi.mock('../ui/toast', async (original) => ({
  ...(await original<object>()),
  showNoticeToast: (type: string, title: string, message?: string) => toasts.push([type, title, ...(message ? [message] : [])]),
  showErrorToast: (title: string, error: unknown) => toasts.push(['error', title, String((error as Error)?.message ?? error)]),
  showSuccessToast: (message: string) => toasts.push(['success', message]),
}));

const { standin, backendClient } = (await import('../data/backendClient')) as unknown as Awaited<ReturnType<typeof import('../../tests/jobsBackend').jobsBackend>>;
const { resetGuards, registerGuard, activeGuard } = await import('../platform/unsavedGuard');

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

  test('a task that is not there shows so, with the way back to the jobs', async () => {
    const { router } = await openJobPage(() => `/jobs/${nextId()}`);
    await pageShown();
    expect(headerTitle()).toBe('任务不存在或无权访问');
    click('job-not-found-back');
    expect(router.state.location.pathname).toBe('/jobs');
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
