// The signed-in session and user, restored once when the page starts and kept current with
// the client library's session events.
import { atom, useAtomValue, useSetAtom } from 'jotai';
import { atomWithQuery, queryClientAtom } from 'jotai-tanstack-query';
import { useEffect } from 'react';
import { AUTH_STORAGE_KEY, backendClient } from '../data/backendClient';
import { queryKeys } from '../data/queryKeys';
import type { AuthSession, AuthUser, Profile } from '../data/records';

/** How long the start waits for the backend before it shows the stored session. */
export const SESSION_FALLBACK_MS = 8000;

/** The current sign-in session, or null. */
export const sessionAtom = atom<AuthSession | null>(null);
/** False until the session has been restored (or the fallback fired); never turns false again. */
export const sessionReadyAtom = atom(false);
export const userAtom = atom<AuthUser | null>((get) => get(sessionAtom)?.user ?? null);
/** The signed-in user's id, or undefined: every per-user query and both change feeds wait for it. */
export const userIdAtom = atom<string | undefined>((get) => get(userAtom)?.id);
export const isAdminAtom = atom((get) => get(userAtom)?.app_metadata?.role === 'admin');

export const PROFILE_COLUMNS = 'id, display_name, locale';

export async function fetchProfile(userId: string): Promise<Profile | null> {
  const { data, error } = await backendClient.from('profiles').select(PROFILE_COLUMNS).eq('id', userId).maybeSingle();
  if (error) throw error;
  return (data as Profile | null) ?? null;
}

/** The user's own profile row, or null when the backend has none. */
export const profileAtom = atomWithQuery((get) => {
  const userId = get(userIdAtom);
  return {
    queryKey: queryKeys.profile(userId ?? ''),
    queryFn: () => fetchProfile(userId!),
    enabled: userId !== undefined,
  };
});

/** The session stored by the client library, when it parses and holds a token and a user. */
export function readStoredSession(storage: Pick<Storage, 'getItem'> = localStorage): AuthSession | null {
  try {
    const stored = JSON.parse(storage.getItem(AUTH_STORAGE_KEY) ?? 'null') as Partial<AuthSession> | null;
    return stored && typeof stored === 'object' && stored.access_token && stored.user ? (stored as AuthSession) : null;
  } catch {
    return null;
  }
}

/**
 * Restores the session once and follows its changes. A backend that does not answer within
 * SESSION_FALLBACK_MS is covered by the stored session until it does.
 */
export function useSessionBootstrap(): void {
  const setSession = useSetAtom(sessionAtom);
  const setReady = useSetAtom(sessionReadyAtom);
  const queryClient = useAtomValue(queryClientAtom);
  useEffect(() => {
    let live = true;
    const settle = (session: AuthSession | null) => {
      if (!live) return;
      setSession(session);
      setReady(true);
    };
    // With no session stored there is none to restore: the sign-in page needs no answer first.
    if (readStoredSession() === null) settle(null);
    const fallback = setTimeout(() => settle(readStoredSession()), SESSION_FALLBACK_MS);
    const answered = (session: AuthSession | null) => {
      clearTimeout(fallback);
      settle(session);
    };
    backendClient.auth.getSession().then(
      ({ data }) => answered(data.session as AuthSession | null),
      () => answered(null),
    );
    const { data } = backendClient.auth.onAuthStateChange((event, session) => {
      if (!live) return;
      settle(session as AuthSession | null);
      if (event === 'SIGNED_OUT') queryClient.clear();
      // The change feeds keep streaming under the current token.
      if (session) void backendClient.realtime.setAuth(session.access_token);
    });
    return () => {
      live = false;
      clearTimeout(fallback);
      data.subscription.unsubscribe();
    };
  }, [setSession, setReady, queryClient]);
}
