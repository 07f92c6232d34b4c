// The real client library against stand-ins of the backend: a session whose token the backend
// no longer takes is refreshed, or ended on this device when the refresh is refused too.
import { createClient, type AuthChangeEvent, type SupabaseClient } from '@supabase/supabase-js';
import { afterEach, describe, expect, test } from 'vitest';
import { WebSocket } from 'ws';
import { startStandin, type Standin } from '../../standin/server';
import { eventually } from '../../standin/testing';
import { endingRefusedSessions } from './refusedSession';

const USER = { email: 'ada@example.test', password: 'ada-password' };
const REFUSED = { status: 401, body: { code: 'PGRST303', details: null, hint: null, message: 'JWT expired' } };

let standins: Standin[] = [];
afterEach(async () => {
  await Promise.all(standins.map((standin) => standin.close()));
  standins = [];
});

async function standinOn(port = 0): Promise<Standin> {
  const standin = await startStandin({ port });
  standin.createUser(USER);
  standins.push(standin);
  return standin;
}

/** A client made as the page makes its own, signed in, with the session events it hears. */
async function signedInClient(standin: Standin) {
  const client: SupabaseClient = createClient(standin.url, standin.publishableKey, {
    auth: { persistSession: false, autoRefreshToken: false, detectSessionInUrl: false },
    global: { fetch: endingRefusedSessions(() => client.auth) },
    realtime: { transport: WebSocket as never },
  });
  const { data, error } = await client.auth.signInWithPassword(USER);
  if (error) throw error;
  const events: AuthChangeEvent[] = [];
  client.auth.onAuthStateChange((event) => void events.push(event));
  return { client, refreshToken: data.session!.refresh_token, events };
}

const refreshCalls = (standin: Standin) => standin.calls('auth', 'token').filter((call) => call.query.get('grant_type') === 'refresh_token');
const settleTime = () => new Promise((resolve) => setTimeout(resolve, 100));

describe('a session the backend refuses', () => {
  test('after the backend restarted, the refused reads end the session here, once', async () => {
    const first = await standinOn();
    const { client, events } = await signedInClient(first);
    await first.close();
    // The same address, the same account, but none of its sessions and a new signing key.
    const restarted = await standinOn(Number(new URL(first.url).port));

    const reads = await Promise.all([1, 2, 3].map(() => client.from('profiles').select('id')));
    expect(reads.map((read) => read.error?.message)).toEqual(['JWT expired', 'JWT expired', 'JWT expired']);
    await eventually(() => expect(events).toContain('SIGNED_OUT'));
    expect((await client.auth.getSession()).data.session).toBeNull();
    expect(refreshCalls(restarted)).toHaveLength(1);
    // Only this device's session is ended; the backend knew it no longer anyway.
    expect(restarted.calls('auth', 'logout').map((call) => call.query.get('scope'))).toEqual(['local']);
  });

  test.each([
    { name: 'a refresh the backend grants keeps the session under new tokens', refresh: null, kept: 'new tokens' },
    { name: 'a backend that cannot refresh for now keeps the session as it was', refresh: { status: 503, body: { message: 'unavailable' } }, kept: 'same tokens' },
  ])('$name', async ({ refresh, kept }) => {
    const standin = await standinOn();
    const { client, refreshToken, events } = await signedInClient(standin);
    standin.faults.failOn({ area: 'rest', path: 'profiles' }, REFUSED);
    if (refresh) standin.faults.failOn({ area: 'auth', path: 'token' }, refresh);

    expect((await client.from('profiles').select('id')).error?.message).toBe('JWT expired');
    await eventually(() => expect(refreshCalls(standin)).toHaveLength(1));
    await settleTime();
    const session = (await client.auth.getSession()).data.session;
    expect(session).not.toBeNull();
    expect(session!.refresh_token === refreshToken ? 'same tokens' : 'new tokens').toBe(kept);
    expect(events).not.toContain('SIGNED_OUT');
    expect((await client.from('profiles').select('id')).error).toBeNull();
  });

  test.each([
    { name: 'a row the rules refuse', answer: { status: 403, body: { code: '42501', details: null, hint: null, message: 'permission denied for table profiles' } } },
    { name: 'a refused key', answer: { status: 401, body: { message: 'Invalid API key' } } },
  ])('$name leaves the session alone', async ({ answer }) => {
    const standin = await standinOn();
    const { client, events } = await signedInClient(standin);
    standin.faults.failOn({ area: 'rest', path: 'profiles' }, answer);

    expect((await client.from('profiles').select('id')).error).not.toBeNull();
    await settleTime();
    expect(refreshCalls(standin)).toEqual([]);
    expect(events).not.toContain('SIGNED_OUT');
  });
});
