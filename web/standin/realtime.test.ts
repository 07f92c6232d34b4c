import type { RealtimeChannel, RealtimePostgresChangesPayload, SupabaseClient } from '@supabase/supabase-js';
import { WebSocket } from 'ws';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { startStandin, type Standin } from './server';
import { clientOf, eventually, signedIn } from './testing';

let standin: Standin;
let client: SupabaseClient;
let userId: string;
let other: { client: SupabaseClient; userId: string };

beforeAll(async () => {
  standin = await startStandin();
  ({ client, userId } = await signedIn(standin));
  other = await signedIn(standin);
});
afterAll(async () => {
  await client.removeAllChannels();
  await other.client.removeAllChannels();
  await standin.close();
});

type Seen = RealtimePostgresChangesPayload<Record<string, unknown>>[];

function subscribe(on: SupabaseClient, name: string, filter?: string): Promise<{ channel: RealtimeChannel; seen: Seen }> {
  const seen: Seen = [];
  const channel = on.channel(name).on('postgres_changes', { event: '*', schema: 'public', table: 'jobs', ...(filter ? { filter } : {}) }, (p) => seen.push(p));
  return new Promise((resolve, reject) =>
    channel.subscribe((status, error) => {
      if (status === 'SUBSCRIBED') resolve({ channel, seen });
      else if (status !== 'CLOSED') reject(error ?? new Error(status));
    }),
  );
}

describe('change feeds', () => {
  it('delivers an insert, an update and a delete to the channel whose filter matches, not to one whose filter does not', async () => {
    const mine = await subscribe(client, 'mine', `owner_id=eq.${userId}`);
    const wrong = await subscribe(client, 'wrong', `owner_id=eq.${other.userId}`);
    const { data: row } = await client.from('jobs').insert({ title: 'Live' }).select().single();
    await client.from('jobs').update({ title: 'Live 2' }).eq('id', row.id);
    await client.from('jobs').delete().eq('id', row.id);
    await eventually(() => expect(mine.seen.map((p) => p.eventType)).toEqual(['INSERT', 'UPDATE', 'DELETE']));
    const [insert, update, remove] = mine.seen;
    expect(insert!.new).toMatchObject({ id: row.id, title: 'Live', owner_id: userId, options: {}, priority: 0 });
    expect(update!.new).toMatchObject({ id: row.id, title: 'Live 2' });
    // Without a full replica identity a delete carries only the key.
    expect(remove!.old).toEqual({ id: row.id });
    expect(wrong.seen).toEqual([]);
  });

  it("shows no one else's rows to a channel without a filter", async () => {
    const theirs = await subscribe(other.client, 'theirs');
    const mine = await subscribe(client, 'unfiltered');
    await client.from('jobs').insert({ title: 'Private' });
    await eventually(() => expect(mine.seen.some((p) => (p.new as { title?: string }).title === 'Private')).toBe(true));
    expect(theirs.seen).toEqual([]);
  });

  it('delivers rows written by the backend itself, such as a worker', async () => {
    const feed = await subscribe(client, 'worker');
    standin.seed('jobs', { owner_id: userId, title: 'From worker', status: 'queued' });
    await eventually(() => expect(feed.seen.at(-1)?.new).toMatchObject({ title: 'From worker', status: 'queued' }));
  });

  it('starts showing the user\'s rows once a visitor\'s channel gets their access token', async () => {
    const visitor = clientOf(standin);
    const feed = await subscribe(visitor, 'visitor');
    await client.from('jobs').insert({ title: 'Before the token' });
    const token = (await client.auth.getSession()).data.session!.access_token;
    await visitor.realtime.setAuth(token);
    await eventually(() => expect(standin.calls('realtime', 'realtime:visitor').some((e) => e.method === 'access_token')).toBe(true));
    await client.from('jobs').insert({ title: 'After the token' });
    await eventually(() => expect(feed.seen.map((p) => (p.new as { title: string }).title)).toEqual(['After the token']));
    await visitor.removeAllChannels();
  });

  it('refuses a join with a filter on an unknown column', async () => {
    await expect(subscribe(client, 'bad', 'nope=eq.1')).rejects.toThrow(/nope/);
  });

  it('answers heartbeats and leaves with a close', async () => {
    const ws = new WebSocket(`${standin.url.replace('http', 'ws')}/realtime/v1/websocket?apikey=${standin.publishableKey}&vsn=2.0.0`);
    const frames: unknown[] = [];
    ws.on('message', (data) => frames.push(JSON.parse(data.toString())));
    await new Promise((resolve) => ws.once('open', resolve));
    ws.send(JSON.stringify([null, '1', 'phoenix', 'heartbeat', {}]));
    ws.send(JSON.stringify(['2', '2', 'realtime:raw', 'phx_join', { config: { postgres_changes: [] } }]));
    ws.send(JSON.stringify(['2', '3', 'realtime:raw', 'phx_leave', {}]));
    await eventually(() => expect(frames).toHaveLength(4));
    ws.close();
    expect(frames).toEqual([
      [null, '1', 'phoenix', 'phx_reply', { status: 'ok', response: {} }],
      ['2', '2', 'realtime:raw', 'phx_reply', { status: 'ok', response: { postgres_changes: [] } }],
      ['2', '3', 'realtime:raw', 'phx_reply', { status: 'ok', response: {} }],
      ['2', '2', 'realtime:raw', 'phx_close', {}],
    ]);
  });

  it('refuses a socket without the publishable key', async () => {
    const ws = new WebSocket(`${standin.url.replace('http', 'ws')}/realtime/v1/websocket?apikey=wrong&vsn=2.0.0`);
    await expect(new Promise((resolve, reject) => (ws.once('open', resolve), ws.once('error', reject)))).rejects.toThrow(/401/);
  });
});

describe('after a sign-out', () => {
  it("brings the client library's channel none of the user's rows", async () => {
    const { client: leaving, userId: leaver } = await signedIn(standin);
    const feed = await subscribe(leaving, 'leaving', `owner_id=eq.${leaver}`);
    await leaving.auth.signOut();
    await eventually(() => expect(standin.calls('realtime', 'realtime:leaving').some((e) => e.method === 'access_token')).toBe(true));
    standin.seed('jobs', { owner_id: leaver, title: 'After the sign-out' });
    await new Promise((resolve) => setTimeout(resolve, 200));
    expect(feed.seen).toEqual([]);
    await leaving.removeAllChannels();
  });

  it("ends a channel that is handed the ended session's token, and sends it no more rows", async () => {
    const { client: leaving, userId: leaver } = await signedIn(standin);
    const token = (await leaving.auth.getSession()).data.session!.access_token;
    const ws = new WebSocket(`${standin.url.replace('http', 'ws')}/realtime/v1/websocket?apikey=${standin.publishableKey}&vsn=2.0.0`);
    const frames: [string | null, string | null, string, string, Record<string, unknown>][] = [];
    ws.on('message', (data) => frames.push(JSON.parse(data.toString())));
    await new Promise((resolve) => ws.once('open', resolve));
    const config = { postgres_changes: [{ event: '*', schema: 'public', table: 'jobs', filter: `owner_id=eq.${leaver}` }] };
    ws.send(JSON.stringify(['1', '1', 'realtime:kept', 'phx_join', { config, access_token: token }]));
    await eventually(() => expect(frames.some((f) => f[3] === 'system')).toBe(true));
    await leaving.auth.signOut();
    // A client that keeps the channel and hands it the old token again, as a page that missed
    // the sign-out would.
    ws.send(JSON.stringify(['1', '2', 'realtime:kept', 'access_token', { access_token: token }]));
    await eventually(() => expect(frames.at(-1)?.[3]).toBe('phx_close'));
    standin.seed('jobs', { owner_id: leaver, title: 'After the sign-out' });
    await new Promise((resolve) => setTimeout(resolve, 200));
    ws.close();
    expect(frames.filter((f) => f[3] === 'postgres_changes')).toEqual([]);
    expect(frames.at(-2)).toEqual(['1', null, 'realtime:kept', 'system', expect.objectContaining({ status: 'error', message: 'Received an invalid access token from client' })]);
    expect(standin.realtime.joinedTopics()).not.toContain('realtime:kept');
  });
});
