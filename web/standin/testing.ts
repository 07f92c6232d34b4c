// Helpers for tests that talk to the stand-in through the real client library.
import { createClient, type SupabaseClient } from '@supabase/supabase-js';
import { WebSocket } from 'ws';
import type { Standin } from './server';

/** A client of the stand-in that keeps its session in memory only. */
export function clientOf(standin: Standin): SupabaseClient {
  return createClient(standin.url, standin.publishableKey, {
    auth: { persistSession: false, autoRefreshToken: false, detectSessionInUrl: false },
    // Node 20 has no WebSocket of its own.
    realtime: { transport: WebSocket as never },
  });
}

let users = 0;

/** Makes a user and a client signed in as that user. */
export async function signedIn(standin: Standin, options: { admin?: boolean } = {}): Promise<{ client: SupabaseClient; userId: string }> {
  const email = `user${++users}@example.test`;
  const password = `pw-${users}-secret`;
  const { id } = standin.createUser({ email, password, admin: options.admin });
  const client = clientOf(standin);
  const { error } = await client.auth.signInWithPassword({ email, password });
  if (error) throw error;
  return { client, userId: id };
}

/** Waits until the test holds, polling (change feeds arrive asynchronously). */
export async function eventually(test: () => void, timeoutMs = 3000): Promise<void> {
  const start = Date.now();
  for (;;) {
    try {
      test();
      return;
    } catch (error) {
      if (Date.now() - start > timeoutMs) throw error;
      await new Promise((resolve) => setTimeout(resolve, 20));
    }
  }
}
