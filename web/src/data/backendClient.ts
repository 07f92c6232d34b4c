import type { SupabaseClient } from '@supabase/supabase-js';
import { BACKEND_PUBLISHABLE_KEY, BACKEND_URL, CONFIG_MISSING_WARNING, backendConfigured } from './backendSettings';
import { makeBackendClient } from './makeBackendClient';

if (!backendConfigured) console.warn(CONFIG_MISSING_WARNING);

/**
 * The page's one backend client, made when this module first loads. The first screen reaches it
 * through `loadBackendClient`, so that the library is not part of that screen's JavaScript; the
 * signed-in pages, which come later, import it directly. The library refuses an empty key, so a
 * missing key is replaced by a stand-in text: nothing is blocked here, the calls fail at the
 * backend instead.
 */
export const backendClient: SupabaseClient = makeBackendClient(BACKEND_URL, BACKEND_PUBLISHABLE_KEY || 'missing-publishable-key');
