import type { SupabaseClient } from '@supabase/supabase-js';
import { afterAll, afterEach, beforeAll, describe, expect, it } from 'vitest';
import { startStandin, type Standin } from './server';
import { clientOf, signedIn } from './testing';

let standin: Standin;
let client: SupabaseClient;
let userId: string;
let otherId: string;
const ids = {
  a: '00000000-0000-4000-8000-00000000000a',
  b: '00000000-0000-4000-8000-00000000000b',
  c: '00000000-0000-4000-8000-00000000000c',
  d: '00000000-0000-4000-8000-00000000000d',
};

beforeAll(async () => {
  standin = await startStandin();
  ({ client, userId } = await signedIn(standin));
  ({ userId: otherId } = await signedIn(standin));
  standin.seed('jobs', [
    { id: ids.a, owner_id: userId, title: 'Alpha', status: 'succeeded', priority: 1, options: { locale: 'en' }, created_at: '2026-01-01T00:00:01+00:00' },
    { id: ids.b, owner_id: userId, title: 'Beta', status: 'queued', priority: 0, created_at: '2026-01-01T00:00:02+00:00' },
    { id: ids.c, owner_id: userId, title: 'Gamma', status: 'draft', priority: 0, revision_of: ids.a, revision_no: 1, created_at: '2026-01-01T00:00:03+00:00' },
    { id: ids.d, owner_id: otherId, title: 'Theirs', status: 'draft', created_at: '2026-01-01T00:00:04+00:00' },
  ]);
});
afterAll(() => standin.close());
afterEach(() => {
  standin.faults.clear();
  standin.misuses.length = 0;
});

const titles = (rows: { title: string }[] | null) => rows?.map((row) => row.title);

describe('reads', () => {
  // Cases without an order of their own are read by title.
  const byTitle = (q: any) => q.order('title');
  it.each([
    ['eq', (q: any) => byTitle(q.eq('status', 'queued')), ['Beta']],
    ['neq', (q: any) => byTitle(q.neq('status', 'queued')), ['Alpha', 'Gamma']],
    ['is null', (q: any) => byTitle(q.is('revision_of', null)), ['Alpha', 'Beta']],
    ['not is null', (q: any) => byTitle(q.not('revision_of', 'is', null)), ['Gamma']],
    ['in', (q: any) => byTitle(q.in('id', [ids.a, ids.c, ids.d])), ['Alpha', 'Gamma']],
    ['gt on a time', (q: any) => byTitle(q.gt('created_at', '2026-01-01T00:00:01Z')), ['Beta', 'Gamma']],
    ['json path', (q: any) => byTitle(q.eq('options->>locale', 'en')), ['Alpha']],
    ['two keys with directions', (q: any) => q.order('priority', { ascending: false }).order('created_at', { ascending: false }), ['Alpha', 'Gamma', 'Beta']],
    ['nulls first', (q: any) => q.order('revision_no', { ascending: true, nullsFirst: true }).order('title'), ['Alpha', 'Beta', 'Gamma']],
    ['nulls last by default', (q: any) => q.order('revision_no').order('title', { ascending: false }), ['Gamma', 'Beta', 'Alpha']],
    ['limit', (q: any) => q.order('created_at').limit(2), ['Alpha', 'Beta']],
    ['range', (q: any) => q.order('id').range(1, 2), ['Beta', 'Gamma']],
  ])('%s', async (_name, build, expected) => {
    const { data, error } = await build(client.from('jobs').select('title'));
    expect(error).toBeNull();
    expect(titles(data)).toEqual(expected);
  });

  it('answers only the listed columns, renamed where asked', async () => {
    const { data } = await client.from('jobs').select('id, name:title').eq('id', ids.a);
    expect(data).toEqual([{ id: ids.a, name: 'Alpha' }]);
  });

  it('counts every matching row, not only the page', async () => {
    const { data, count } = await client.from('jobs').select('id', { count: 'exact' }).order('id').range(0, 0);
    expect(data).toHaveLength(1);
    expect(count).toBe(3);
  });

  it('reads a range given by the Range header', async () => {
    const res = await fetch(`${standin.url}/rest/v1/jobs?select=title&order=id`, {
      headers: { apikey: standin.publishableKey, authorization: `Bearer ${(await client.auth.getSession()).data.session!.access_token}`, range: '1-1' },
    });
    expect(await res.json()).toEqual([{ title: 'Beta' }]);
  });

  it.each([
    ['single, one row', 'single', ids.a, { data: { title: 'Alpha' }, code: undefined }],
    ['single, no row', 'single', ids.d, { data: null, code: 'PGRST116' }],
    ['maybe single, no row', 'maybeSingle', ids.d, { data: null, code: undefined }],
    ['maybe single, one row', 'maybeSingle', ids.b, { data: { title: 'Beta' }, code: undefined }],
  ])('%s', async (_name, method, id, expected) => {
    const { data, error } = await (client.from('jobs').select('title').eq('id', id) as any)[method]();
    expect({ data, code: error?.code }).toEqual(expected);
  });

  it('refuses several rows for a single object with the gateway error', async () => {
    const { error, status } = await client.from('jobs').select('title').single();
    expect(status).toBe(406);
    expect(error).toMatchObject({ code: 'PGRST116', details: 'The result contains 3 rows' });
  });

  it.each([
    ['an unknown table', () => client.from('nope').select('*'), 404, 'PGRST205'],
    ['an unknown column', () => client.from('jobs').select('nope'), 400, '42703'],
    ['a text that is no uuid', () => client.from('jobs').select('id').eq('id', 'x'), 400, '22P02'],
    ['an unknown procedure', () => client.rpc('nope', { p_x: 1 }), 404, 'PGRST202'],
    ['a procedure with other arguments', () => client.rpc('invitation_valid', { code: 'X' }), 404, 'PGRST202'],
  ])('answers %s with the gateway error', async (_name, call, status, code) => {
    const result = await call();
    expect(result.status).toBe(status);
    expect(result.error).toMatchObject({ code, message: expect.any(String) });
    expect(Object.keys(result.error!).sort()).toEqual(['code', 'details', 'hint', 'message']);
  });
});

describe('calls the program never makes', () => {
  it.each([
    ['an in list of 101 ids', () => client.from('jobs').select('id').in('id', Array.from({ length: 101 }, (_, i) => `00000000-0000-4000-8000-${String(i).padStart(12, '0')}`))],
    ['a ranged read without a unique last key', () => client.from('jobs').select('id').order('created_at').range(0, 999)],
    ['a ranged read without an order', () => client.from('jobs').select('id').range(0, 999)],
    ['versions paged by revision number, which may tie', () => client.from('jobs').select('id').not('revision_of', 'is', null).order('revision_of').order('revision_no').range(0, 999)],
    ['a ranged read whose key is only partly fixed', () => client.from('job_questions').select('id').in('job_id', [ids.a, ids.b]).order('round').range(0, 999)],
  ])('fails loudly on %s', async (_name, call) => {
    const { error } = await call();
    expect(error?.code).toBe('STANDIN_MISUSE');
    expect(standin.misuses).toHaveLength(1);
  });

  it.each([
    ['ordered by a whole unique key', () => client.from('job_questions').select('id').order('job_id').order('round').range(0, 999)],
    ['ending in the primary key', () => client.from('jobs').select('id').order('revision_of').order('revision_no').order('id').range(0, 999)],
    ['ordered by the rest of a key that a filter fixes', () => client.from('job_questions').select('id').eq('job_id', ids.a).order('round').range(0, 999)],
  ])('accepts a ranged read %s', async (_name, call) => {
    const { error } = await call();
    expect(error).toBeNull();
    expect(standin.misuses).toEqual([]);
  });
});

describe('writes', () => {
  it('gives a new job its owner, draft status and stamps, and answers the row', async () => {
    const { data, error, status } = await client.from('jobs').insert({ title: 'New' }).select().single();
    expect(error).toBeNull();
    expect(status).toBe(201);
    expect(data).toMatchObject({ owner_id: userId, status: 'draft', title: 'New' });
    expect(data.created_at).toBe(data.updated_at);
  });

  it('answers nothing without return=representation', async () => {
    const { data, error, status } = await client.from('jobs').insert({ title: 'Quiet' });
    expect({ data, error, status }).toEqual({ data: null, error: null, status: 201 });
  });

  it('grows updated_at on every write', async () => {
    const { data: row } = await client.from('jobs').insert({ title: 'Stamp' }).select().single();
    const { data: first } = await client.from('jobs').update({ title: 'Stamp 1' }).eq('id', row.id).select().single();
    const { data: second } = await client.from('jobs').update({ title: 'Stamp 2' }).eq('id', row.id).select().single();
    expect(first.updated_at > row.updated_at).toBe(true);
    expect(second.updated_at > first.updated_at).toBe(true);
  });

  it.each<[string, Record<string, unknown>]>([
    ['a job of another owner', { title: 'X', owner_id: '00000000-0000-4000-8000-0000000000ff' }],
    ['a job that is no draft', { title: 'X', status: 'queued' }],
  ])('refuses to insert %s', async (_name, row) => {
    const { error, status } = await client.from('jobs').insert(row);
    expect(status).toBe(403);
    expect(error?.code).toBe('42501');
  });

  it('updates and deletes only the caller\'s rows', async () => {
    const update = await client.from('jobs').update({ title: 'Stolen' }).eq('id', ids.d).select();
    expect(update.data).toEqual([]);
    const remove = await client.from('jobs').delete().eq('id', ids.d).select();
    expect(remove.data).toEqual([]);
    expect(standin.db.find('jobs', 'id', ids.d)?.title).toBe('Theirs');
  });

  it('refuses an update without a filter', async () => {
    const { error } = await client.from('jobs').update({ title: 'All' }).select();
    expect(error?.code).toBe('21000');
  });

  it('refuses a second row with the same unique key', async () => {
    const { client: admin } = await signedIn(standin, { admin: true });
    expect((await admin.from('invitations').insert({ code: 'TWIN000001' })).error).toBeNull();
    const { error, status } = await admin.from('invitations').insert({ code: 'TWIN000001' });
    expect(status).toBe(409);
    expect(error?.code).toBe('23505');
  });

  it('upserts on the named conflict columns', async () => {
    const { userId: adminId, client: admin } = await signedIn(standin, { admin: true });
    expect(adminId).toBeTruthy();
    await admin.from('invitations').insert({ code: 'UPSERT0001', note: 'first' });
    const { data, error } = await admin
      .from('invitations')
      .upsert([{ code: 'UPSERT0001', note: 'second' }, { code: 'UPSERT0002', note: 'new' }], { onConflict: 'code' })
      .select('code, note');
    expect(error).toBeNull();
    expect(data).toEqual([
      { code: 'UPSERT0001', note: 'second' },
      { code: 'UPSERT0002', note: 'new' },
    ]);
  });

  it('keeps invitations to administrators', async () => {
    const { data, error } = await client.from('invitations').select('code');
    expect(error).toBeNull();
    expect(data).toEqual([]);
    expect((await client.from('invitations').insert({ code: 'NOTALLOWED' })).error?.code).toBe('42501');
  });

  it('shows a visitor without a session no jobs', async () => {
    const { data } = await clientOf(standin).from('jobs').select('id');
    expect(data).toEqual([]);
  });
});

describe('faults and the request log', () => {
  it('fails the Nth matching call once', async () => {
    standin.faults.failOn({ area: 'rest', method: 'GET', path: 'jobs' }, { status: 500, body: { code: 'X1', message: 'down', details: null, hint: null } }, 2);
    const first = await client.from('jobs').select('id').eq('id', ids.a);
    const second = await client.from('jobs').select('id').eq('id', ids.a);
    const third = await client.from('jobs').select('id').eq('id', ids.a);
    expect([first.error?.code, second.error?.code, third.error?.code]).toEqual([undefined, 'X1', undefined]);
  });

  it('runs a hook between two calls', async () => {
    standin.faults.before({ path: 'jobs', method: 'GET' }, () => {
      standin.db.update('jobs', standin.db.find('jobs', 'id', ids.b)!, { status: 'running' });
    });
    const { data } = await client.from('jobs').select('status').eq('id', ids.b).single();
    expect(data?.status).toBe('running');
  });

  it('logs calls with their query and body, passwords masked', async () => {
    const start = standin.log.length;
    await client.rpc('invitation_valid', { p_code: 'NONE' });
    await clientOf(standin).auth.signInWithPassword({ email: 'nobody@example.test', password: 'hunter22' });
    const [rpc, signIn] = standin.log.slice(start);
    expect(rpc).toMatchObject({ area: 'rest', method: 'POST', path: 'rpc/invitation_valid', body: { p_code: 'NONE' }, status: 200, userId });
    expect(rpc!.headers.authorization).toBe('Bearer [masked]');
    expect(signIn).toMatchObject({ area: 'auth', path: 'token', body: { email: 'nobody@example.test', password: '[masked]' }, status: 400 });
  });
});
