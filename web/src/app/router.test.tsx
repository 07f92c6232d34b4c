import { act, render, screen } from '@testing-library/react';
import { useLayoutEffect, useState } from 'react';
import { createHashRouter, RouterProvider } from 'react-router';
import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest';

// A job page with state of its own, to see whether moving between jobs mounts a fresh one. It
// counts mounts once committed: React may call a state initializer for a render it throws away
// and starts again (a concurrent render that yielded), so initializers would count renders.
let mounts = 0;
vi.mock('../jobPage/JobPage', () => ({
  JobPage: ({ id }: { id: string }) => {
    const [mountedAs, setMountedAs] = useState(0);
    useLayoutEffect(() => setMountedAs(++mounts), []);
    return <p data-testid="job">{`${id}#${mountedAs}`}</p>;
  },
}));
vi.mock('./SettingsPage', () => ({ SettingsPage: () => <p>settings</p> }));
// The new-job page shows only a spinner until the signed-in user's agents arrive.
vi.mock('../jobs/NewJobPage', () => ({ NewJobPage: () => <p>新建任务</p> }));
vi.mock('../workers/WorkersPage', () => ({ WorkersPage: () => <p>workers</p> }));
// Pages that read the backend stand in as their titles: these tests are about the routes.
vi.mock('../jobs/DashboardPage', () => ({ DashboardPage: () => <p>概览</p> }));
vi.mock('../jobs/JobsPage', () => ({ JobsPage: () => <p>任务</p> }));
vi.mock('../org/OrganizationPage', () => ({ OrganizationPage: () => <p>organization</p> }));

const { appRoutes, appRouter } = await import('./router');

function renderAt(hash: string) {
  window.history.replaceState(null, '', `/${hash}`);
  const router = createHashRouter(appRoutes);
  render(<RouterProvider router={router} />);
  return router;
}

beforeEach(() => {
  mounts = 0;
  window.history.replaceState(null, '', '/');
});
afterEach(() => window.history.replaceState(null, '', '/'));

describe('hash routes', () => {
  test.each(['#/nothing', '#/dashboard', '#/jobs/1/deeper'])('%s lands on / without a history entry', async (hash) => {
    const before = window.history.length;
    const router = renderAt(hash);
    await screen.findByText('概览');
    expect(router.state.location.pathname).toBe('/');
    expect(window.location.hash).toBe('#/');
    expect(window.history.length).toBe(before);
  });

  test.each([
    ['#/jobs', '任务'],
    ['#/jobs/new', '新建任务'],
    ['#/workers', 'workers'],
    ['#/organization', 'organization'],
    ['#/settings', 'settings'],
  ])('%s shows its page', async (hash, text) => {
    renderAt(hash);
    expect(await screen.findByText(text)).toBeTruthy();
  });

  test('moving from one job to another mounts a fresh page', async () => {
    const router = renderAt('#/jobs/a');
    expect((await screen.findByTestId('job')).textContent).toBe('a#1');
    await act(() => router.navigate('/jobs/b'));
    expect(screen.getByTestId('job').textContent).toBe('b#2');
    await act(() => router.navigate('/jobs/b?v=2'));
    expect(screen.getByTestId('job').textContent).toBe('b#2');
  });

  test('appRouter is made once for the page', () => {
    expect(appRouter()).toBe(appRouter());
  });
});
