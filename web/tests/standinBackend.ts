// The backend client module, pointed at a stand-in of its own on a free port. Tests that talk
// to the backend replace the real module with it:
//   vi.mock('../data/backendClient', async () => (await import('../../tests/standinBackend')).standinBackendModule());
// and reach the stand-in as `standin` of that module.
import { createClient } from '@supabase/supabase-js';
import { WebSocket } from 'ws';
import { startStandin } from '../standin/server';

export async function standinBackendModule() {
  const standin = await startStandin();
  const AUTH_STORAGE_KEY = 'corvane-auth';
  const backendClient = createClient(standin.url, standin.publishableKey, {
    auth: { storageKey: AUTH_STORAGE_KEY, persistSession: true, autoRefreshToken: false, detectSessionInUrl: false },
    realtime: { transport: WebSocket as never },
  });
  return { AUTH_STORAGE_KEY, backendClient, standin };
}
