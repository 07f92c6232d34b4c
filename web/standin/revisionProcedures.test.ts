// The revision procedures' rules through the real client library: versions numbered by the
// backend with one open version per task, manual versions made and finished, and an agent
// revision submitted only while everything it carries still holds.
import type { SupabaseClient } from '@supabase/supabase-js';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { Row } from './db';
import { startStandin, type Standin } from './server';
import { signedIn } from './testing';

let standin: Standin;
let client: SupabaseClient;
let userId: string;
let otherId: string;

beforeAll(async () => {
  standin = await startStandin();
  ({ client, userId } = await signedIn(standin));
  otherId = (await signedIn(standin)).userId;
});
afterAll(() => standin.close());

const stored = (row: Row) => standin.db.find('jobs', 'id', row.id)!;
const seedJob = (fields: Row = {}) => standin.seed('jobs', { owner_id: userId, title: 'Bracket', ...fields })[0]!;

/** A task whose R1 succeeded, with its last number handed out. */
function task(fields: Row = {}) {
  const root = seedJob({ status: 'succeeded', builtin_agent: 'tobin', last_revision_no: 1, ...fields });
  const r1 = seedJob({ revision_of: root.id, revision_no: 1, revision_kind: 'agent', status: 'succeeded', builtin_agent: 'tobin', base_job_id: root.id });
  return { root, r1 };
}

describe('versions a caller inserts', () => {
  it('are numbered by the backend above every number handed out, one open version at a time', async () => {
    const { root, r1 } = task({ last_revision_no: 4 });
    const insert = () =>
      client.from('jobs').insert({ title: 'Bracket', revision_of: root.id, base_job_id: r1.id, revision_kind: 'agent', revision_no: 99 }).select('*').single();
    const first = await insert();
    expect(first.error).toBeNull();
    expect(first.data).toMatchObject({ revision_no: 5, status: 'draft' });
    expect(stored(root).last_revision_no).toBe(5);
    expect((await insert()).error?.code).toBe('23505');
    expect(stored(root).last_revision_no).toBe(5);
  });

  it('go only under a root of the caller', async () => {
    const root = standin.seed('jobs', { owner_id: otherId, status: 'succeeded' })[0]!;
    const { error } = await client.from('jobs').insert({ title: 'x', revision_of: root.id, revision_kind: 'agent' });
    expect(error?.code).toBe('42501');
  });
});

describe('manual revisions', () => {
  it('create_manual_revision answers the numbered draft; finish_manual_revision makes it current', async () => {
    const { root, r1 } = task();
    const made = await client.rpc('create_manual_revision', { p_base: r1.id });
    expect(made.error).toBeNull();
    const draft = (made.data as Row[])[0]!;
    expect(draft).toMatchObject({ revision_of: root.id, revision_no: 2, revision_kind: 'manual', status: 'draft', base_job_id: r1.id });
    expect((await client.rpc('create_manual_revision', { p_base: r1.id })).error?.code).toBe('23505');

    const finished = await client.rpc('finish_manual_revision', { p_version: draft.id });
    expect(finished.data).toMatchObject({ id: draft.id, status: 'succeeded', finished_at: expect.any(String) });
    expect(stored(root).current_version_id).toBe(draft.id);
    expect((await client.rpc('finish_manual_revision', { p_version: draft.id })).error?.code).toBe('22023');
  });

  it.each<[string, Row, string]>([
    ['a base that has not succeeded', { status: 'failed' }, '22023'],
    ["another user's version", { owner_id: 'other' }, '42501'],
  ])('create_manual_revision refuses %s', async (_name, fields, code) => {
    const { root } = task();
    const base = seedJob({ revision_of: root.id, revision_no: 2, revision_kind: 'agent', status: 'succeeded', ...fields, owner_id: fields.owner_id ? otherId : userId });
    expect((await client.rpc('create_manual_revision', { p_base: base.id })).error?.code).toBe(code);
  });

  it('an unknown version is P0002, an agent draft is no manual one', async () => {
    expect((await client.rpc('finish_manual_revision', { p_version: '00000000-0000-4000-8000-999999999999' })).error?.code).toBe('P0002');
    const { root, r1 } = task();
    const agentDraft = seedJob({ revision_of: root.id, revision_no: 2, revision_kind: 'agent', status: 'draft', base_job_id: r1.id });
    expect((await client.rpc('finish_manual_revision', { p_version: agentDraft.id })).error?.code).toBe('22023');
  });
});

describe('submit_revision', () => {
  const COMMENT = '0b8e5c1e-2f4a-4c7d-9a10-3e5f7a9b1c2d';

  /** A draft R2 of a pack task carrying one comment with a file, every input copied. */
  function revision(change: { version?: Row; redo?: (redo: Row) => Row; worker?: Row | null } = {}) {
    const { root, r1 } = task();
    const comment = standin.seed('job_comments', {
      id: crypto.randomUUID(),
      task_id: root.id,
      job_id: r1.id,
      body: 'Bend radius too small',
      anchor: { kind: 'part', view: 'drawing', target: 'part:P-1', label: 'P-1' },
      files: [{ path: `${root.id}/review/x/u-photo.png`, name: 'photo.png' }],
    })[0]!;
    const id = String(comment.id);
    const redo: Row = {
      base_job: r1.id,
      comments: [{ id, text: 'Bend radius too small', target: 'part:P-1', where: { view: 'drawing', label: 'P-1' }, files: [`_review/${id}/photo.png`] }],
      files: ['_redo/pack.json', `_review/${id}/photo.png`],
      parts: [{ id: 'P-1', note: 'Part P-1 · Drawing: Bend radius too small' }],
    };
    const worker = change.worker === undefined ? null : change.worker && standin.seed('workers', { name: 'bench', owner_id: userId, engines: ['codex'], ...change.worker })[0]!;
    const version = seedJob({
      revision_of: root.id,
      revision_no: 2,
      revision_kind: 'agent',
      status: 'draft',
      builtin_agent: 'tobin',
      engine: 'codex',
      base_job_id: r1.id,
      target_worker_id: worker ? worker.id : null,
      options: { effort: 'high', redo: change.redo ? change.redo(redo) : redo },
      ...change.version,
      ...(change.version?.owner_id === 'other' ? { owner_id: otherId } : {}),
    });
    for (const name of ['_redo/pack.json', `_review/${id}/photo.png`]) {
      standin.seed('job_artifacts', { job_id: version.id, kind: 'input', name, storage_path: `${String(version.id)}/input/${name.split('/').pop()}` });
    }
    return { root, r1, comment, version };
  }
  const submit = (version: Row) => client.rpc('submit_revision', { p_job: version.id });
  const editComment = (comment: Row, patch: Row) => standin.db.update('job_comments', standin.db.find('job_comments', 'id', comment.id)!, patch);

  it('queues the draft, keeps its request as sent, and submits the comments it carries in it', async () => {
    const { comment, version } = revision({ worker: { capabilities: { redo_agents: ['tobin'] } } });
    const sent = structuredClone((version.options as Row).redo);
    const { data, error } = await submit(version);
    expect(error).toBeNull();
    expect(data).toMatchObject({ id: version.id, status: 'queued' });
    expect(JSON.stringify((stored(version).options as Row).redo)).toBe(JSON.stringify(sent));
    expect(standin.db.find('job_comments', 'id', comment.id)!.submitted_in).toBe(version.id);
  });

  it.each<[string, (made: ReturnType<typeof revision>) => void, Parameters<typeof revision>[0], string, string]>([
    ['an unknown draft', (m) => standin.db.delete('jobs', stored(m.version)), {}, 'P0002', 'not found'],
    ["another user's draft", () => {}, { version: { owner_id: 'other' } }, '42501', 'owner'],
    ['a version already queued', () => {}, { version: { status: 'queued' } }, '22023', 'only a draft'],
    ['a request of another base', () => {}, { redo: (redo) => ({ ...redo, base_job: crypto.randomUUID() }) }, '22023', 'has no valid redo'],
    ['a request naming a file outside its folders', () => {}, { redo: (redo) => ({ ...redo, files: ['_redo/../x'] }) }, '22023', 'has no valid redo'],
    ['parts for the quotation agent', () => {}, { version: { builtin_agent: 'tavelo' } }, '22023', 'has no valid redo'],
    ['a base that is no longer current', (m) => seedJob({ revision_of: m.root.id, revision_no: 3, revision_kind: 'manual', status: 'succeeded' }), {}, '22023', 'no longer current'],
    ['a comment submitted meanwhile', (m) => editComment(m.comment, { submitted_in: m.r1.id }), {}, '22023', 'not a draft of this task'],
    ['a comment deleted meanwhile', (m) => standin.db.delete('job_comments', standin.db.find('job_comments', 'id', m.comment.id)!), {}, '22023', 'not a draft of this task'],
    ['a comment edited meanwhile', (m) => editComment(m.comment, { body: 'Bend radius too large' }), {}, '22023', 'edited since'],
    ['a comment whose files changed meanwhile', (m) => editComment(m.comment, { files: [] }), {}, '22023', 'edited since'],
    ['a file not copied', (m) => standin.db.delete('job_artifacts', standin.db.rows('job_artifacts').find((a) => a.job_id === m.version.id)!), {}, '22023', 'files are not all copied'],
    ['a chosen worker removed', (m) => standin.db.delete('workers', standin.db.find('workers', 'id', m.version.target_worker_id)!), { worker: { capabilities: { redo_agents: ['tobin'] } } }, '22023', 'chosen worker no longer exists'],
    ['a chosen worker without the engine', () => {}, { worker: { engines: ['claude-code'], capabilities: { redo_agents: ['tobin'] } } }, '22023', 'does not run engine codex'],
    ['a chosen worker that revises no packs', () => {}, { worker: { capabilities: { redo_agents: ['tavelo'] } } }, '22023', 'does not revise tobin'],
    ['another open version', (m) => seedJob({ revision_of: m.root.id, revision_no: 3, revision_kind: 'manual', status: 'draft' }), {}, '23505', 'one_open_version'],
  ])('refuses %s, changing nothing', async (_name, meanwhile, change, code, fragment) => {
    const made = revision(change);
    meanwhile(made);
    const before = standin.db.find('jobs', 'id', made.version.id)?.status;
    const { error } = await submit(made.version);
    expect(error?.code).toBe(code);
    expect(error?.message).toContain(fragment);
    expect(standin.db.find('jobs', 'id', made.version.id)?.status).toBe(before);
    expect(standin.db.find('job_comments', 'id', made.comment.id)?.submitted_in ?? null).toBe(_name === 'a comment submitted meanwhile' ? made.r1.id : null);
  });
});
