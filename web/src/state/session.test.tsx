import { act, renderHook, waitFor } from '@testing-library/react';
import { useAtomValue } from 'jotai';
import { afterEach, beforeAll, describe, expect, it, vi } from 'vitest';
import { storeWrapper } from '../../tests/storeWrapper';
import type { AuthSession } from '../data/records';
import { standinBackend } from '../../tests/standinBackend';

vi.mock('../data/backendClient', async () => (await import('../../tests/standinBackend')).standinBackendModule());

const backend = await standinBackend();
const { backendClient, standin } = backend;
const { isAdminAtom, profileAtom, readStoredSession, sessionAtom, useSessionBootstrap, userIdAtom } = await import('./session');
const { InvalidInviteError, ProfileNotUpdatedError, signInAtom, signOutAtom, signUpAtom, updateProfileAtom } = await import('./auth');

const setup = storeWrapper;

const session = (id: string, extra: Partial<AuthSession> = {}): AuthSession =>
  ({ access_token: `token-${id}`, refresh_token: 'r', user: { id, app_metadata: {}, user_metadata: {} }, ...extra }) as AuthSession;

beforeAll(() => {
  standin.createUser({ email: 'ada@example.test', password: 'ada-password', displayName: 'Ada' });
  standin.createUser({ email: 'root@example.test', password: 'root-password', admin: true });
  standin.seed('invitations', { code: 'WELCOME001', max_uses: 10 });
});
afterEach(async () => {
  vi.useRealTimers();
  vi.restoreAllMocks();
  await backendClient.auth.signOut({ scope: 'local' });
});

describe('readStoredSession', () => {
  it.each([
    ['a usable session', JSON.stringify(session('u1')), 'u1'],
    ['no token', JSON.stringify({ user: { id: 'u1' } }), null],
    ['no user', JSON.stringify({ access_token: 't' }), null],
    ['text that does not parse', '{nope', null],
    ['nothing stored', null, null],
  ])('%s', (_name, stored, userId) => {
    if (stored !== null) localStorage.setItem('corvane-auth', stored);
    expect(readStoredSession()?.user.id ?? null).toBe(userId);
  });

  it('storage that refuses to be read holds none', () => {
    const refusing = { getItem: () => { throw new DOMException('storage is off', 'SecurityError'); } };
    expect(readStoredSession(refusing)).toBeNull();
  });
});

describe('useSessionBootstrap', () => {
  function silentBackend() {
    let answer!: (session: AuthSession | null) => void;
    vi.spyOn(backendClient.auth, 'getSession').mockReturnValue(
      new Promise((resolve) => (answer = (s) => resolve({ data: { session: s }, error: null } as never))) as never,
    );
    let emit!: (event: string, session: AuthSession | null) => void;
    vi.spyOn(backendClient.auth, 'onAuthStateChange').mockImplementation((callback) => {
      emit = callback as never;
      return { data: { subscription: { id: 's', callback, unsubscribe: () => undefined } } } as never;
    });
    const setAuth = vi.spyOn(backendClient.realtime, 'setAuth').mockResolvedValue(undefined as never);
    return { answer: (s: AuthSession | null) => answer(s), emit: (e: string, s: AuthSession | null) => emit(e, s), setAuth };
  }

  it('starts with the stored session before the backend answers, and the answer replaces it', async () => {
    localStorage.setItem('corvane-auth', JSON.stringify(session('stored')));
    const backendSilence = silentBackend();
    const { store, wrapper } = setup();
    expect(store.get(userIdAtom)).toBe('stored');
    renderHook(() => useSessionBootstrap(), { wrapper });
    await act(async () => backendSilence.answer(session('answered')));
    expect(store.get(userIdAtom)).toBe('answered');
    // A stored session the backend has ended (its refresh refused) brings back the sign-in page.
    await act(async () => backendSilence.emit('SIGNED_OUT', null));
    expect(store.get(sessionAtom)).toBeNull();
  });

  it('follows session events: a sign-out clears the cache, a session hands its token to the feeds', async () => {
    const events = silentBackend();
    const { store, queryClient, wrapper } = setup();
    localStorage.setItem('corvane-auth', JSON.stringify(session('stored')));
    renderHook(() => useSessionBootstrap(), { wrapper });
    await waitFor(() => expect(backendClient.auth.onAuthStateChange).toHaveBeenCalled());
    act(() => events.emit('SIGNED_IN', session('u1', { access_token: 'fresh-token' })));
    expect(store.get(userIdAtom)).toBe('u1');
    expect(events.setAuth).toHaveBeenCalledWith('fresh-token');
    queryClient.setQueryData(['jobs', 'u1'], []);
    act(() => events.emit('SIGNED_OUT', null));
    expect(store.get(sessionAtom)).toBeNull();
    expect(queryClient.getQueryCache().getAll()).toHaveLength(0);
  });

  it('restores the real session from the backend and knows the administrator', async () => {
    await backendClient.auth.signInWithPassword({ email: 'root@example.test', password: 'root-password' });
    const { store, wrapper } = setup();
    renderHook(() => useSessionBootstrap(), { wrapper });
    await waitFor(() => expect(store.get(isAdminAtom)).toBe(true));
  });
});

describe('sign-in, sign-up, sign-out and the profile', () => {
  function mutations() {
    const env = setup();
    const hook = renderHook(
      () => ({
        signIn: useAtomValue(signInAtom),
        signUp: useAtomValue(signUpAtom),
        signOut: useAtomValue(signOutAtom),
        updateProfile: useAtomValue(updateProfileAtom),
      }),
      { wrapper: env.wrapper },
    );
    return { ...env, ...hook };
  }

  it('signs in with the backend\'s error unchanged for a wrong password', async () => {
    const { result } = mutations();
    await expect(result.current.signIn.mutateAsync({ email: 'ada@example.test', password: 'wrong' })).rejects.toMatchObject({ message: 'Invalid login credentials' });
  });

  it('signs out and clears the whole cache', async () => {
    const { result, queryClient } = mutations();
    await act(() => result.current.signIn.mutateAsync({ email: 'ada@example.test', password: 'ada-password' }));
    queryClient.setQueryData(['workers'], []);
    await act(() => result.current.signOut.mutateAsync());
    expect(queryClient.getQueryCache().getAll()).toHaveLength(0);
    expect(standin.calls('auth', 'logout').at(-1)?.status).toBe(204);
  });

  it('leaves no password in the mutation cache', async () => {
    const { result, queryClient, unmount } = mutations();
    await act(() => result.current.signIn.mutateAsync({ email: 'ada@example.test', password: 'ada-password' }));
    unmount();
    await waitFor(() => expect(queryClient.getMutationCache().getAll()).toHaveLength(0));
  });

  it('sends no sign-up when the invitation is refused', async () => {
    const { result } = mutations();
    const before = standin.log.length;
    await expect(
      result.current.signUp.mutateAsync({ email: 'eve@example.test', password: 'eve-password', displayName: '', inviteCode: 'NOSUCHCODE' }),
    ).rejects.toBeInstanceOf(InvalidInviteError);
    const calls = standin.log.slice(before).map((entry) => `${entry.area} ${entry.path}`);
    expect(calls).toEqual(['rest rpc/invitation_valid']);
  });

  it.each([
    ['with a display name', 'Bo', { display_name: 'Bo', invite_code: 'WELCOME001' }],
    ['without one, leaving it out', '', { invite_code: 'WELCOME001' }],
  ])('signs up %s after the invitation check', async (_name, displayName, data) => {
    const { result } = mutations();
    const email = `bo${displayName.length}@example.test`;
    const answer = await result.current.signUp.mutateAsync({ email, password: 'bo-password', displayName, inviteCode: 'WELCOME001' });
    expect(answer.user?.email).toBe(email);
    expect(standin.calls('auth', 'signup').at(-1)?.body).toMatchObject({ email, data });
  });

  it('updates the profile, puts the row into the cache, and fails when no row changed', async () => {
    const { result, store, queryClient } = mutations();
    await expect(result.current.updateProfile.mutateAsync({ locale: 'en' })).rejects.toThrow('not signed in');
    const { data } = await backendClient.auth.signInWithPassword({ email: 'ada@example.test', password: 'ada-password' });
    act(() => store.set(sessionAtom, data.session as unknown as AuthSession));
    const profile = await result.current.updateProfile.mutateAsync({ locale: 'en' });
    expect(profile).toEqual({ id: data.user!.id, display_name: 'Ada', locale: 'en' });
    expect(queryClient.getQueryData(['profile', data.user!.id])).toEqual(profile);
    await waitFor(() => expect(store.get(profileAtom).data).toEqual(profile));

    standin.db.delete('profiles', standin.db.find('profiles', 'id', data.user!.id)!);
    await expect(result.current.updateProfile.mutateAsync({ locale: 'zh-CN' })).rejects.toBeInstanceOf(ProfileNotUpdatedError);
  });
});
