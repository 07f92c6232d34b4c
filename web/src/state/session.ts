import { atom, useSetAtom } from 'jotai';
import { useEffect } from 'react';
import { backendClient } from '../data/backendClient';
import type { AuthSession } from '../data/records';

/** The current sign-in session, or null. */
export const sessionAtom = atom<AuthSession | null>(null);
/** False until the session has been restored; never turns false again. */
export const sessionReadyAtom = atom(false);

/** Restores the session once and follows its changes. */
export function useSessionBootstrap(): void {
  const setSession = useSetAtom(sessionAtom);
  const setReady = useSetAtom(sessionReadyAtom);
  useEffect(() => {
    let live = true;
    const settle = (session: unknown) => {
      if (!live) return;
      setSession((session as AuthSession | null) ?? null);
      setReady(true);
    };
    backendClient.auth.getSession().then(({ data }) => settle(data.session), () => settle(null));
    const { data } = backendClient.auth.onAuthStateChange((_event, session) => settle(session));
    return () => {
      live = false;
      data.subscription.unsubscribe();
    };
  }, [setSession, setReady]);
}

/** The signed-in user's id, or undefined when signed out; gates every per-user query. */
export const userIdAtom = atom((get) => get(sessionAtom)?.user.id);
