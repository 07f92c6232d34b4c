import { createClient, type SupabaseClient, type SupabaseClientOptions } from '@supabase/supabase-js';
import { AUTH_STORAGE_KEY } from './authStorageKey';
import { endingRefusedSessions } from './refusedSession';

/** Where the change feeds' sockets come from, for a runtime without the browser's own. */
export type FeedTransport = NonNullable<NonNullable<SupabaseClientOptions<'public'>['realtime']>['transport']>;

/**
 * A backend client as the page uses it, and as tests make theirs against the stand-in, so that
 * a test sees what users see: the session kept under `corvane-auth` and refreshed, a token the
 * backend refuses settled, and no retries of the library's own.
 */
export function makeBackendClient(url: string, key: string, transport?: FeedTransport): SupabaseClient {
  const client: SupabaseClient = createClient(url, key, {
    auth: {
      storageKey: AUTH_STORAGE_KEY,
      persistSession: true,
      autoRefreshToken: true,
      detectSessionInUrl: false,
    },
    // A session whose token the backend refuses is refreshed, or ended here when it cannot be.
    global: { fetch: endingRefusedSessions(() => client.auth) },
    // The query cache retries a failed read once; the library's own three tries on top (1, 2 and
    // 4 s apart) kept a backend that cannot be reached from being told for some 15 s.
    db: { retry: false },
    ...(transport ? { realtime: { transport } } : {}),
  });
  return client;
}
