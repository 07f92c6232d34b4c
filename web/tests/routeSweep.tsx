// For the sweeps over every screen: the signed-in program's routes as the router lists them, each
// rendered whole (shell, providers, the app's own store and cache) against the stand-in.
import { act, configure, render } from '@testing-library/react';
import { afterAll, afterEach, beforeAll, beforeEach, vi } from 'vitest';
import { createMemoryRouter, RouterProvider, type RouteObject } from 'react-router';
import type { QueryClient } from '@tanstack/react-query';
import type { AuthSession } from '../src/data/records';
import type { Standin } from '../standin/server';
import { standinBackend, type StandinBackend } from './standinBackend';

/** Every path of the route table, children included, in the table's order. */
export function routePaths(routes: readonly RouteObject[]): string[] {
  return routes.flatMap((route) => [...(route.path === undefined ? [] : [route.path]), ...routePaths(route.children ?? [])]);
}

/** A path of the table made concrete: parameters take the given values, the catch-all a path no route has. */
export function concretePath(path: string, params: Readonly<Record<string, string>>): string {
  if (path === '*') return '/no-such-page';
  return path.replace(/:(\w+)/g, (_, name: string) => {
    if (!Object.hasOwn(params, name)) throw new Error(`The sweep has no value for the route parameter :${name} (${path})`);
    return params[name]!;
  });
}

/**
 * For a sweep's test file, which has mocked the backend module (tests/standinBackend.ts): the
 * router's paths and the app's cache, an administrator signed in before each test (the test
 * setup clears the stored session after each), `seed` run once with the user's id, the cache
 * emptied after each test and the stand-in closed at the end. A page's chunk and its reads (one
 * retry a second later) take their time on a loaded machine: the waits are long.
 */
export async function sweepSetup(email: string, seed: (standin: Standin, userId: string) => void) {
  configure({ asyncUtilTimeout: 20_000 });
  vi.setConfig({ testTimeout: 60_000 });
  const backend = await standinBackend();
  const [{ appRoutes }, { queryClient }] = await Promise.all([import('../src/app/router'), import('../src/data/queryClient')]);
  const password = `${email}-password`;
  beforeAll(() => seed(backend.standin, backend.standin.createUser({ email, password, admin: true, displayName: 'constructor' }).id));
  beforeEach(() => signInApp(backend, email, password));
  afterEach(() => queryClient.clear());
  afterAll(() => backend.standin.close());
  return { standin: backend.standin, routes: routePaths(appRoutes), queryClient };
}

/** Signs the app's client in and hands the session to the app's store, as the session gate does. */
async function signInApp({ backendClient }: StandinBackend, email: string, password: string): Promise<void> {
  const { error } = await backendClient.auth.signInWithPassword({ email, password });
  if (error) throw error;
  const { data } = await backendClient.auth.getSession();
  const { appStore } = await import('../src/state/store');
  const { sessionAtom } = await import('../src/state/session');
  appStore.set(sessionAtom, data.session as unknown as AuthSession);
}

/** The whole signed-in program at one path, in the app's providers; answers its unmount. */
export async function renderRoute(path: string): Promise<() => void> {
  const [{ Providers }, { appRoutes }] = await Promise.all([import('../src/app/Providers'), import('../src/app/router')]);
  const router = createMemoryRouter(appRoutes, { initialEntries: [path] });
  const view = render(
    <Providers>
      <RouterProvider router={router} />
    </Providers>,
  );
  return () => act(() => view.unmount());
}

/** Words that, as outside keys, pick an inherited member of a plain object. */
export const HOSTILE_WORDS = ['constructor', '__proto__', 'toString', 'hasOwnProperty', 'valueOf'] as const;

/**
 * True once no read is under way and every read in the cache has had its answer, unless it is
 * switched off: a read a page has made but not yet started counts as still to come.
 */
export function readsSettled(client: QueryClient): boolean {
  if (client.isFetching() > 0) return false;
  return client.getQueryCache().getAll().every((query) => {
    if (query.state.status !== 'pending') return true;
    const { enabled } = query.options as { enabled?: unknown };
    return enabled === false || (typeof enabled === 'function' && enabled(query) === false);
  });
}
