// Without a stored session the page starts on the sign-in page without the backend client: it is
// made when the page signs in, and the session is followed from then on.
import { act, renderHook } from '@testing-library/react';
import { useAtomValue } from 'jotai';
import { expect, test, vi } from 'vitest';
import { storeWrapper } from '../../tests/storeWrapper';

type Listener = (event: string, session: unknown) => void;
const client = vi.hoisted(() => {
  const listeners: Listener[] = [];
  const user = { id: 'u1', app_metadata: {}, user_metadata: {} };
  const session = { access_token: 'token', refresh_token: 'r', user };
  return {
    made: 0,
    listeners,
    auth: {
      getSession: async () => ({ data: { session: null }, error: null }),
      onAuthStateChange: (listener: Listener) => {
        listeners.push(listener);
        return { data: { subscription: { unsubscribe: () => undefined } } };
      },
      signInWithPassword: async () => {
        for (const listener of listeners) listener('SIGNED_IN', session);
        return { data: { session, user }, error: null };
      },
    },
    realtime: { setAuth: async () => undefined },
  };
});
vi.mock('../data/backendClient', () => {
  client.made += 1;
  return { backendClient: client };
});

const { sessionAtom, useSessionBootstrap, userIdAtom } = await import('./session');
const { signInAtom } = await import('./auth');

test('the client is made by signing in, not by the start, and the session follows it', async () => {
  const { store, wrapper } = storeWrapper();
  const { result } = renderHook(
    () => {
      useSessionBootstrap();
      return useAtomValue(signInAtom);
    },
    { wrapper },
  );
  expect(store.get(sessionAtom)).toBeNull();
  await act(async () => void (await new Promise((done) => setTimeout(done, 50))));
  expect(client.made).toBe(0);

  await act(() => result.current.mutateAsync({ email: 'ada@example.test', password: 'ada-password' }));
  expect(client.made).toBe(1);
  expect(client.listeners).toHaveLength(1);
  expect(store.get(userIdAtom)).toBe('u1');
});
