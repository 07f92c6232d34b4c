import { createClient, type SupabaseClient } from '@supabase/supabase-js';
import { AUTH_STORAGE_KEY, BACKEND_PUBLISHABLE_KEY, BACKEND_URL, CONFIG_MISSING_WARNING, backendConfigured } from './backendSettings';
import { endingRefusedSessions } from './refusedSession';

if (!backendConfigured) console.warn(CONFIG_MISSING_WARNING);

/**
 * The page's one backend client, made when this module first loads. The first screen reaches it
 * through `loadBackendClient`, so that the library is not part of that screen's JavaScript; the
 * signed-in pages, which come later, import it directly. The library refuses an empty key, so a
 * missing key is replaced by a stand-in text: nothing is blocked here, the calls fail at the
 * backend instead.
 */
export const backendClient: SupabaseClient = createClient(BACKEND_URL, BACKEND_PUBLISHABLE_KEY || 'missing-publishable-key', {
  auth: {
    storageKey: AUTH_STORAGE_KEY,
    persistSession: true,
    autoRefreshToken: true,
    detectSessionInUrl: false,
  },
  // A session whose token the backend refuses is refreshed, or ended here when it cannot be.
  global: { fetch: endingRefusedSessions(() => backendClient.auth) },
  // The query cache retries a failed read once; the library's own three tries on top (1, 2 and
  // 4 s apart) kept a backend that cannot be reached from being told for some 15 s.
  db: { retry: false },
});
