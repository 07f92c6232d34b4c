// The rules of job_comments: the task's owner reads and writes them, new ones go only on the
// task's current succeeded version, and a submitted comment changes no more.
import type { SupabaseClient } from '@supabase/supabase-js';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { Row } from './db';
import { startStandin, type Standin } from './server';
import { signedIn } from './testing';

let standin: Standin;
let owner: SupabaseClient;
let other: SupabaseClient;
let ownerId: string;

beforeAll(async () => {
  standin = await startStandin();
  ({ client: owner, userId: ownerId } = await signedIn(standin));
  ({ client: other } = await signedIn(standin));
});
afterAll(() => standin.close());

function task(versions: Row[] = [], fields: Row = {}): { root: Row; versions: Row[] } {
  const root = standin.seed('jobs', { owner_id: ownerId, status: 'succeeded', ...fields })[0]!;
  const made = versions.map((version, i) => standin.seed('jobs', { owner_id: ownerId, revision_of: root.id, revision_no: i + 1, revision_kind: 'agent', ...version })[0]!);
  return { root, versions: made };
}

const insert = (client: SupabaseClient, row: Row) => client.from('job_comments').insert(row).select('*').maybeSingle();

describe('new comments', () => {
  it.each([
    ['on a root without versions', [], (t: { root: Row }) => t.root.id, null],
    ['on the latest succeeded version', [{ status: 'succeeded' }, { status: 'succeeded' }], (t: { versions: Row[] }) => t.versions[1]!.id, null],
    ['on an older version', [{ status: 'succeeded' }, { status: 'succeeded' }], (t: { versions: Row[] }) => t.versions[0]!.id, '42501'],
    ['on the root once a version succeeded', [{ status: 'succeeded' }], (t: { root: Row }) => t.root.id, '42501'],
    ['on a version that is still running', [{ status: 'succeeded' }, { status: 'running' }], (t: { versions: Row[] }) => t.versions[1]!.id, '42501'],
  ])('%s', async (_name, versions, on, code) => {
    const made = task(versions as Row[]);
    const { data, error } = await insert(owner, { task_id: made.root.id, job_id: on(made as never), body: 'x' });
    if (code === null) expect(error).toBeNull();
    else expect(error?.code).toBe(code);
    expect(data === null).toBe(code !== null);
  });

  it('a chosen current version that has not succeeded takes none', async () => {
    const made = task([{ status: 'succeeded' }, { status: 'failed' }]);
    standin.db.update('jobs', standin.db.find('jobs', 'id', made.root.id)!, { current_version_id: made.versions[1]!.id });
    expect((await insert(owner, { task_id: made.root.id, job_id: made.versions[1]!.id, body: 'x' })).error?.code).toBe('42501');
  });

  it('another user may neither write nor read them', async () => {
    const made = task();
    expect((await insert(other, { task_id: made.root.id, job_id: made.root.id, body: 'x' })).error?.code).toBe('42501');
    standin.seed('job_comments', { task_id: made.root.id, job_id: made.root.id, body: 'mine' });
    expect((await other.from('job_comments').select('*').eq('task_id', made.root.id)).data).toEqual([]);
    expect((await owner.from('job_comments').select('body').eq('task_id', made.root.id)).data).toEqual([{ body: 'mine' }]);
  });
});

describe('changes', () => {
  it('stamps updated_at on every change, and a submitted comment changes no more', async () => {
    const made = task();
    const row = standin.seed('job_comments', { task_id: made.root.id, job_id: made.root.id, body: 'x' })[0]!;
    const changed = await owner.from('job_comments').update({ files: [{ path: 'p', name: 'n' }] }).eq('id', row.id).select('*').single();
    expect(changed.error).toBeNull();
    expect(changed.data!.updated_at > String(row.updated_at)).toBe(true);
    standin.db.update('job_comments', standin.db.find('job_comments', 'id', row.id)!, { submitted_in: made.root.id });
    const refused = await owner.from('job_comments').update({ body: 'y' }).eq('id', row.id).select('*');
    expect(refused.data ?? []).toEqual([]);
    expect(standin.db.find('job_comments', 'id', row.id)!.body).toBe('x');
    await owner.from('job_comments').delete().eq('id', row.id);
    expect(standin.db.find('job_comments', 'id', row.id)).toBeDefined();
  });

  it('go with their task', async () => {
    const made = task([{ status: 'succeeded' }]);
    const row = standin.seed('job_comments', { task_id: made.root.id, job_id: made.versions[0]!.id, body: 'x' })[0]!;
    await owner.from('jobs').delete().eq('id', made.root.id);
    expect(standin.db.find('job_comments', 'id', row.id)).toBeUndefined();
  });
});
