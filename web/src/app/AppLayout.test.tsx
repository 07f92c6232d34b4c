import { act, render, waitFor } from '@testing-library/react';
import { createMemoryRouter, RouterProvider } from 'react-router';
import { afterEach, describe, expect, test, vi } from 'vitest';
import { storeWrapper } from '../../tests/storeWrapper';
import { backendClient } from '../data/backendClient';
import { queryKeys } from '../data/queryKeys';
import type { AuthSession, OrgSuggestion } from '../data/records';
import { sessionAtom } from '../state/session';
import { AppHeader, userDisplayName } from './AppHeader';
import { SideMenu } from './SideMenu';
import { registerGuard, resetGuards } from '../platform/unsavedGuard';

const showToast = vi.hoisted(() => vi.fn());
vi.mock('@siemens/ix-react', async (original) => ({ ...(await original<object>()), showToast }));

afterEach(() => {
  showToast.mockClear();
  resetGuards();
  vi.restoreAllMocks();
});

function session(role?: string): AuthSession {
  return { access_token: 'a', refresh_token: 'r', user: { id: 'u1', email: 'ada@example.test', app_metadata: role ? { role } : {}, user_metadata: {} } };
}

function renderInFrame(element: React.ReactNode, role?: string, suggestions: Partial<OrgSuggestion>[] = []) {
  const { store, queryClient, wrapper: Wrapper } = storeWrapper();
  store.set(sessionAtom, session(role));
  queryClient.setQueryData(queryKeys.suggestions, suggestions);
  queryClient.setQueryData(queryKeys.profile('u1'), null);
  const router = createMemoryRouter(
    [
      { path: '/', element },
      { path: '*', element: <p>elsewhere</p> },
    ],
    { initialEntries: ['/'] },
  );
  render(
    <Wrapper>
      <RouterProvider router={router} />
    </Wrapper>,
  );
  return router;
}

type Item = HTMLElement & { label?: string; notifications?: number; active?: boolean };
const item = (label: string) => [...document.querySelectorAll<Item>('ix-menu-item, ix-dropdown-item')].find((element) => element.label === label);

describe('the user shown in the header', () => {
  test.each([
    ['张三', 'sign-up', 'z@example.test', '张三'],
    [null, 'Ada L.', 'ada@example.test', 'Ada L.'],
    [null, undefined, 'ada.lovelace@example.test', 'ada.lovelace'],
    ['', '', undefined, ''],
  ])('profile %j, sign-up %j, e-mail %j → %j', (profile, signUp, email, name) => {
    expect(userDisplayName(profile, signUp, email)).toBe(name);
  });
});

describe('side menu', () => {
  test.each([
    ['an administrator with pending suggestions', 'admin', 2, 2],
    ['an administrator without', 'admin', 0, undefined],
    ['a member with pending suggestions', undefined, 2, undefined],
  ])('the organisation badge for %s', async (_who, role, pending, badge) => {
    const suggestions = Array.from({ length: pending }, (_, i) => ({ id: `s${i}`, library: 'materials', status: 'pending' }));
    renderInFrame(<SideMenu />, role, suggestions);
    await waitFor(() => expect(item('组织设置')).toBeTruthy());
    expect(item('组织设置')!.notifications).toBe(badge);
    expect(item('概览')!.active).toBe(true);
    expect(item('任务')!.active).toBe(false);
  });
});

describe('signing out', () => {
  test('a refused discard leaves the user signed in on the page', async () => {
    const signOut = vi.spyOn(backendClient.auth, 'signOut').mockResolvedValue({ error: null });
    registerGuard({ pending: () => true, ask: () => Promise.resolve(false) });
    const router = renderInFrame(<AppHeader />);
    await waitFor(() => expect(item('退出登录')).toBeTruthy());
    await act(async () => item('退出登录')!.click());
    expect(signOut).not.toHaveBeenCalled();
    expect(router.state.location.pathname).toBe('/');
  });

  test('without unsaved input it signs out and goes to /', async () => {
    const signOut = vi.spyOn(backendClient.auth, 'signOut').mockResolvedValue({ error: null });
    const router = renderInFrame(<AppHeader />);
    await act(() => router.navigate('/settings'));
    await act(() => router.navigate('/'));
    await waitFor(() => expect(item('退出登录')).toBeTruthy());
    await act(async () => item('退出登录')!.click());
    await waitFor(() => expect(signOut).toHaveBeenCalledOnce());
    expect(router.state.location.pathname).toBe('/');
  });

  // A crash leaves the editor's copy behind; it must not outlast the session on this computer.
  test('drops the quotation copies the user had kept, and only the user\'s', async () => {
    vi.spyOn(backendClient.auth, 'signOut').mockResolvedValue({ error: null });
    localStorage.setItem('corvane-quote-kept:u1:t1', '{}');
    localStorage.setItem('corvane-quote-kept:u1:t2', '{}');
    localStorage.setItem('corvane-quote-kept:u2:t1', '{}');
    renderInFrame(<AppHeader />);
    await waitFor(() => expect(item('退出登录')).toBeTruthy());
    await act(async () => item('退出登录')!.click());
    await waitFor(() => expect(localStorage.getItem('corvane-quote-kept:u1:t1')).toBeNull());
    expect(localStorage.getItem('corvane-quote-kept:u1:t2')).toBeNull();
    expect(localStorage.getItem('corvane-quote-kept:u2:t1')).toBe('{}');
    localStorage.clear();
  });

  test('a sign-out that fails says so in words', async () => {
    vi.spyOn(backendClient.auth, 'signOut').mockRejectedValue(new TypeError('Load failed'));
    renderInFrame(<AppHeader />);
    await waitFor(() => expect(item('退出登录')).toBeTruthy());
    await act(async () => item('退出登录')!.click());
    await waitFor(() => expect(showToast).toHaveBeenCalledWith(expect.objectContaining({ type: 'error', message: '无法连接服务器' })));
  });
});
