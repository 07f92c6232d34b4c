// A session the backend no longer takes. The client library refreshes a token only when it
// sees it expiring, and keeps a session whose refresh is refused while its token still looks
// valid; a backend that no longer accepts that token (its signing key changed, the session was
// ended there) would leave the page signed in with every read failing. So a token the gateway
// refuses is answered with one refresh, and a refresh the backend refuses ends the session on
// this device, which brings back the sign-in page.
import { isAuthRefreshDiscardedError, isAuthRetryableFetchError, type SupabaseClient } from '@supabase/supabase-js';

/** The gateway's codes for a bearer token it refuses: one it cannot verify, one past its time. */
const REFUSED_TOKEN_CODES = ['PGRST301', 'PGRST303'];

export type SessionAuth = Pick<SupabaseClient['auth'], 'getSession' | 'refreshSession' | 'signOut'>;

type Fetch = typeof fetch;

function urlOf(input: Parameters<Fetch>[0]): string {
  if (typeof input === 'string') return input;
  return input instanceof URL ? input.href : input.url;
}

function bearerOf(init: Parameters<Fetch>[1]): string | null {
  const header = new Headers(init?.headers).get('Authorization') ?? '';
  return header.startsWith('Bearer ') ? header.slice('Bearer '.length) : null;
}

async function refusesToken(response: Response): Promise<boolean> {
  try {
    const body = (await response.json()) as { code?: unknown } | null;
    return REFUSED_TOKEN_CODES.includes(String(body?.code));
  } catch {
    return false;
  }
}

/** Refreshes the session the refused token belongs to; ends it here when the backend refuses that too. */
async function settleRefusedToken(auth: SessionAuth, token: string): Promise<void> {
  const { data } = await auth.getSession();
  // Refreshed or signed out since the refused call went out: the next call goes out as it should.
  if (data.session?.access_token !== token) return;
  const { error } = await auth.refreshSession();
  // A network failure or a backend that is down says nothing about the session; nor does a
  // refresh overtaken by another sign-in or sign-out.
  if (!error || isAuthRetryableFetchError(error) || isAuthRefreshDiscardedError(error)) return;
  await auth.signOut({ scope: 'local' });
}

/**
 * The backend client's fetch: it passes every call on unchanged and, when the gateway refuses a
 * call's token, settles the session of `auth` (read when that happens) in the background, once
 * for all the calls refused meanwhile.
 */
export function endingRefusedSessions(auth: () => SessionAuth, base: Fetch = (input, init) => fetch(input, init)): Fetch {
  let settling: Promise<void> | null = null;
  const settle = (token: string) => {
    settling ??= settleRefusedToken(auth(), token)
      .catch((error: unknown) => console.warn('A session the backend refused could not be settled', error))
      .finally(() => {
        settling = null;
      });
  };
  return async (input, init) => {
    const response = await base(input, init);
    const token = response.status === 401 && urlOf(input).includes('/rest/v1/') ? bearerOf(init) : null;
    if (token) {
      void refusesToken(response.clone()).then((refused) => {
        if (refused) settle(token);
      });
    }
    return response;
  };
}
