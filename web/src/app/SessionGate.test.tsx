import { act, render, screen, waitFor } from '@testing-library/react';
import { createStore, Provider } from 'jotai';
import { afterAll, afterEach, beforeEach, describe, expect, test, vi } from 'vitest';
import { standinBackend } from '../../tests/standinBackend';
import type { AuthSession } from '../data/records';

// The signed-in routes talk to a stand-in of their own, never to whatever answers on the
// default address.
vi.mock('../data/backendClient', async () => (await import('../../tests/standinBackend')).standinBackendModule());
// The backend stays silent: the session is what is stored, or what a test sets.
vi.mock('../state/session', async (importOriginal) => ({
  ...(await importOriginal<typeof import('../state/session')>()),
  useSessionBootstrap: () => undefined,
}));

const { standin } = await standinBackend();
afterAll(() => standin.close());
const { sessionAtom } = await import('../state/session');
const { SessionGate } = await import('./SessionGate');
const { SplashScreen, SPLASH_SLOW_MS, SPLASH_STUCK_MS } = await import('./SplashScreen');

const note = () => document.querySelector('.cv-splash__note')?.textContent;
const reloadButton = () => screen.queryByRole('button', { name: '重新加载' });

function renderGate() {
  const store = createStore();
  render(
    <Provider store={store}>
      <SessionGate />
    </Provider>,
  );
  return store;
}

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

const storedSession = { access_token: 'a', refresh_token: 'r', user: { id: 'u1', app_metadata: {}, user_metadata: {} } } as AuthSession;

describe('splash', () => {
  test('no note before 4 s, slow from 4 s, stuck with Reload from 15 s', () => {
    render(<SplashScreen />);
    expect(screen.getByRole('progressbar', { name: '加载中…' })).toBeTruthy();
    act(() => vi.advanceTimersByTime(SPLASH_SLOW_MS - 1));
    expect(note()).toBe('');
    act(() => vi.advanceTimersByTime(1));
    expect(note()).toBe('网络较慢，正在连接服务器…');
    act(() => vi.advanceTimersByTime(SPLASH_STUCK_MS - SPLASH_SLOW_MS - 1));
    expect(reloadButton()).toBeNull();
    act(() => vi.advanceTimersByTime(1));
    expect(note()).toBe('仍未连上服务器，请检查网络后重新加载。');
    expect(reloadButton()).toBeTruthy();
  });
});

describe('session gate', () => {
  test('without a stored session the first render is the sign-in page, with no splash before it', () => {
    renderGate();
    expect(document.querySelector('.cv-splash')).toBeNull();
    expect(screen.getByText('欢迎回来')).toBeTruthy();
  });

  test('a stored session opens the routes without the sign-in page, and signing out returns to it', async () => {
    localStorage.setItem('corvane-auth', JSON.stringify(storedSession));
    vi.useRealTimers();
    const store = renderGate();
    expect(screen.queryByText('欢迎回来')).toBeNull();
    // The overview, the page at "/".
    await waitFor(() => expect(document.getElementById('dash-new-job-btn')).not.toBeNull());
    act(() => store.set(sessionAtom, null));
    expect(screen.getByText('欢迎回来')).toBeTruthy();
  });
});
