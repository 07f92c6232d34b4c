import type { SupabaseClient } from '@supabase/supabase-js';

let loading: Promise<SupabaseClient> | undefined;
let made: (client: SupabaseClient) => void = () => undefined;

/** Settles with the backend client once something has asked for it. */
export const backendClientMade = new Promise<SupabaseClient>((resolve) => (made = resolve));

/**
 * The page's one backend client, made with its library the first time it is asked for. Code of
 * the first screen goes through here instead of importing `backendClient`, which would bring the
 * library into the first screen's JavaScript.
 */
export function loadBackendClient(): Promise<SupabaseClient> {
  loading ??= import('./backendClient').then(({ backendClient }) => {
    made(backendClient);
    return backendClient;
  });
  return loading;
}
