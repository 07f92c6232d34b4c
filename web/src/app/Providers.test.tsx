import { render, screen } from '@testing-library/react';
import { createHashRouter, RouterProvider } from 'react-router';
import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest';
import { useQueryClient } from '@tanstack/react-query';
import { atom, useAtomValue } from 'jotai';
import { queryClientAtom } from 'jotai-tanstack-query';

vi.mock('../jobs/DashboardPage', () => ({
  DashboardPage: () => {
    throw new Error('the overview broke');
  },
}));

const { Providers } = await import('./Providers');
const { appRoutes } = await import('./router');
const { queryClient } = await import('../data/queryClient');
const startHealth = await import('./startHealth');
const { appStore } = await import('../state/store');

beforeEach(() => {
  startHealth.resetStartHealth();
  vi.spyOn(console, 'error').mockImplementation(() => undefined);
});
afterEach(() => vi.restoreAllMocks());

describe('provider stack and root error screen', () => {
  test('the query library and the state store share the one query cache', () => {
    let seen: unknown[] = [];
    function Probe() {
      seen = [useQueryClient(), useAtomValue(queryClientAtom)];
      return null;
    }
    render(
      <Providers>
        <Probe />
      </Providers>,
    );
    expect(seen).toEqual([queryClient, queryClient]);
  });

  test('components read the same store that code outside React writes', () => {
    const flag = atom('unset');
    appStore.set(flag, 'written outside React');
    function Probe() {
      return <p>{useAtomValue(flag)}</p>;
    }
    render(
      <Providers>
        <Probe />
      </Providers>,
    );
    expect(screen.getByText('written outside React')).toBeTruthy();
  });

  test('a page that throws replaces the application with the root error screen', async () => {
    window.history.replaceState(null, '', '/#/');
    render(
      <Providers>
        <RouterProvider router={createHashRouter(appRoutes)} />
      </Providers>,
    );
    expect(await screen.findByRole('heading', { name: '出错了' })).toBeTruthy();
    expect(screen.getByText('the overview broke')).toBeTruthy();
    expect(screen.getByRole('button', { name: '重新加载' })).toBeTruthy();
    expect(startHealth.startWentWrong()).toBe(true);
  });
});
