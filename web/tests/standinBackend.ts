// The backend client module, pointed at a stand-in of its own on a free port. Tests that talk
// to the backend replace the real module with it:
//   vi.mock('../data/backendClient', async () => (await import('../../tests/standinBackend')).standinBackendModule());
// and reach the module, with the stand-in as its `standin`, through `standinBackend()`.
import { createClient } from '@supabase/supabase-js';
import { WebSocket } from 'ws';
import { startStandin, type Standin } from '../standin/server';

/** The mocked backend module as a test sees it: the app's module with the stand-in beside its client. */
export type StandinBackend = typeof import('../src/data/backendClient') & { standin: Standin };

/** The backend module of a test file that mocked it as above. */
export async function standinBackend(): Promise<StandinBackend> {
  return (await import('../src/data/backendClient')) as unknown as StandinBackend;
}

export async function standinBackendModule() {
  const standin = await startStandin();
  const AUTH_STORAGE_KEY = 'corvane-auth';
  const backendClient = createClient(standin.url, standin.publishableKey, {
    auth: { storageKey: AUTH_STORAGE_KEY, persistSession: true, autoRefreshToken: false, detectSessionInUrl: false },
    realtime: { transport: WebSocket as never },
  });
  return { AUTH_STORAGE_KEY, backendClient, standin };
}
