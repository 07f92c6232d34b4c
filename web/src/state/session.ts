// The signed-in session and user: taken from this device's storage when the page starts, so
// that the first screen is chosen at once, then kept current by the backend client, which
// confirms, refreshes or ends the stored session and reports every later change.
import { atom, useAtomValue, useSetAtom } from 'jotai';
import { atomWithLazy } from 'jotai/utils';
import { atomWithQuery, queryClientAtom } from 'jotai-tanstack-query';
import { useEffect } from 'react';
import { AUTH_STORAGE_KEY } from '../data/backendSettings';
import { backendClientMade, loadBackendClient } from '../data/loadBackendClient';
import { queryKeys } from '../data/queryKeys';
import type { AuthSession, AuthUser, Profile } from '../data/records';
import type { SupabaseClient } from '@supabase/supabase-js';

/** The current sign-in session, or null; at start, the session stored on this device. */
export const sessionAtom = atomWithLazy<AuthSession | null>(() => readStoredSession());
export const userAtom = atom<AuthUser | null>((get) => get(sessionAtom)?.user ?? null);
/** The signed-in user's id, or undefined: every per-user query and both change feeds wait for it. */
export const userIdAtom = atom<string | undefined>((get) => get(userAtom)?.id);
export const isAdminAtom = atom((get) => get(userAtom)?.app_metadata?.role === 'admin');

export const PROFILE_COLUMNS = 'id, display_name, locale';

export async function fetchProfile(userId: string): Promise<Profile | null> {
  const client = await loadBackendClient();
  const { data, error } = await client.from('profiles').select(PROFILE_COLUMNS).eq('id', userId).maybeSingle();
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

/**
 * The session stored by the client library, when it parses and holds a token and a user. A page
 * without storage, or whose storage refuses to be read, has none.
 */
export function readStoredSession(storage?: Pick<Storage, 'getItem'>): AuthSession | null {
  try {
    const stored = JSON.parse((storage ?? localStorage).getItem(AUTH_STORAGE_KEY) ?? 'null') as Partial<AuthSession> | null;
    return stored && typeof stored === 'object' && stored.access_token && stored.user ? (stored as AuthSession) : null;
  } catch {
    return null;
  }
}

/**
 * Follows the session through the backend client: its answer replaces the stored session the
 * page started with (null when the backend ended it), and every later change follows. A stored
 * session needs the client at once; without one, the sign-in page makes it when it signs in or
 * up, and there is nothing to follow before that.
 */
export function useSessionBootstrap(): void {
  const setSession = useSetAtom(sessionAtom);
  const queryClient = useAtomValue(queryClientAtom);
  useEffect(() => {
    let live = true;
    let stopListening = () => {};
    const settle = (session: AuthSession | null) => {
      if (live) setSession(session);
    };
    const stored = readStoredSession() !== null;
    const follow = (client: SupabaseClient) => {
      if (!live) return;
      // Without a stored session there is nothing to restore; an answer asked for while the
      // page signs in could only arrive after the sign-in's own event and undo it.
      if (stored) {
        client.auth.getSession().then(
          ({ data }) => settle(data.session as AuthSession | null),
          () => settle(null),
        );
      }
      const { data } = client.auth.onAuthStateChange((event, session) => {
        if (!live) return;
        settle(session as AuthSession | null);
        if (event === 'SIGNED_OUT') queryClient.clear();
        // The change feeds keep streaming under the current token.
        if (session) void client.realtime.setAuth(session.access_token);
      });
      stopListening = () => data.subscription.unsubscribe();
    };
    (stored ? loadBackendClient() : backendClientMade).then(follow, (error: unknown) =>
      console.error('The backend client did not load', error),
    );
    return () => {
      live = false;
      stopListening();
    };
  }, [setSession, queryClient]);
}
