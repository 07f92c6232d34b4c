// What members can send the trial, against what its next start reads back: every write is
// checked as the start's restore checks the rows (required columns, types, the depth and size
// of JSON values) before it is kept, and a write answered with an error keeps nothing, so no
// sequence of requests makes the next start refuse.
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import type { SupabaseClient } from '@supabase/supabase-js';
import { afterAll, describe, expect, it } from 'vitest';
import type { Row } from './db';
import { SCHEMA, stampedColumns } from './schema';
import type { Standin } from './server';
import { clientOf } from './testing';
import { startTrial } from './trial';
import { MAX_JSON_BYTES } from './values';

const root = mkdtempSync(join(tmpdir(), 'corvane-restart-'));
afterAll(() => rmSync(root, { recursive: true, force: true }));
let folders = 0;

/** A value nested `depth` arrays deep. */
const nested = (depth: number): unknown => {
  let value: unknown = [];
  for (let i = 1; i < depth; i++) value = [value];
  return value;
};

interface Members {
  standin: Standin;
  /** The trial's administrator (its first account) and a member. */
  admin: SupabaseClient;
  member: SupabaseClient;
  memberId: string;
  /** The member's succeeded task with a succeeded pack version R1, and a draft comment on it. */
  task: string;
  r1: string;
  comment: string;
}

async function account(standin: Standin, email: string): Promise<{ client: SupabaseClient; id: string }> {
  const client = clientOf(standin);
  const { data, error } = await client.auth.signUp({ email, password: 'a-password', options: { data: { invite_code: 'RESTART001' } } });
  if (error) throw error;
  return { client, id: data.user!.id };
}

async function members(standin: Standin): Promise<Members> {
  standin.seed('invitations', { code: 'RESTART001', max_uses: 10 });
  const admin = (await account(standin, 'admin@example.test')).client;
  const { client: member, id: memberId } = await account(standin, 'member@example.test');
  const [task] = standin.seed('jobs', { owner_id: memberId, title: 'Pack', status: 'succeeded', builtin_agent: 'tobin', last_revision_no: 1 });
  const [r1] = standin.seed('jobs', { owner_id: memberId, title: 'Pack', status: 'succeeded', builtin_agent: 'tobin', revision_of: task!.id, revision_no: 1, revision_kind: 'agent', base_job_id: task!.id });
  const [comment] = standin.seed('job_comments', { task_id: task!.id, job_id: r1!.id, body: 'Bend it less' });
  standin.seed('pack_reviews', { job_id: r1!.id, part_id: 'P-1', checked: true });
  return { standin, admin, member, memberId, task: String(task!.id), r1: String(r1!.id), comment: String(comment!.id) };
}

type Answer = { error: { code?: string; message: string } | null };
type Sequence = (m: Members) => Promise<Answer[]>;

/** For each table a caller writes: who writes it, a row it takes, and how one of its rows is found. */
const writable: Record<string, { as: 'admin' | 'member'; row?: (m: Members) => Row; key?: (m: Members) => [string, string] }> = {
  profiles: { as: 'member', key: (m) => ['id', m.memberId] },
  jobs: { as: 'member', row: () => ({ title: 'New' }), key: (m) => ['id', m.task] },
  job_artifacts: { as: 'member', row: (m) => ({ job_id: m.task, kind: 'input', name: 'a.dxf', storage_path: `${m.task}/input/a.dxf` }) },
  job_comments: { as: 'member', row: (m) => ({ task_id: m.task, job_id: m.r1, body: 'More' }), key: (m) => ['id', m.comment] },
  pack_reviews: { as: 'member', row: (m) => ({ job_id: m.r1, part_id: 'P-2', checked: true }), key: (m) => ['part_id', 'P-1'] },
  invitations: { as: 'admin', row: () => ({ code: 'NEWCODE001' }), key: () => ['code', 'RESTART001'] },
};
/** Every column a row must have: no default, and not a write's stamp. */
const required = (table: string) =>
  Object.entries(SCHEMA[table]!.columns)
    .filter(([name, column]) => !column.default && !column.identity && !stampedColumns(SCHEMA[table]!, true).includes(name))
    .map(([name]) => name);
const requiredCases: [string, Sequence][] = Object.entries(writable).flatMap(([table, { as, row, key }]) =>
  required(table).flatMap((column): [string, Sequence][] => [
    ...(row ? [[`an insert into ${table} without ${column}`, async (m: Members) => [await m[as].from(table).insert({ ...row(m), [column]: null })]] as [string, Sequence]] : []),
    ...(key ? [[`an update of ${table} that empties ${column}`, async (m: Members) => [await m[as].from(table).update({ [column]: null }).eq(...key(m))]] as [string, Sequence]] : []),
  ]),
);

describe('no sequence of member requests makes the next start refuse', { timeout: 60_000 }, () => {
  it('covers every table a caller writes', () => {
    expect(Object.keys(writable).sort()).toEqual(Object.entries(SCHEMA).filter(([, spec]) => spec.rules.insert || spec.rules.update).map(([table]) => table).sort());
  });

  it.each<[string, Sequence, (string | null)[]]>([
    ['a draft comment emptied', async (m) => [await m.member.from('job_comments').update({ body: null }).eq('id', m.comment)], ['23502']],
    ...requiredCases.map(([name, sequence]): [string, Sequence, (string | null)[]] => [name, sequence, [expect.stringMatching(/^(23502|42501)$/) as never]]),
    ['job options 2,000 arrays deep, inserted', async (m) => [await m.member.from('jobs').insert({ title: 'Deep', options: { a: nested(2000) } })], ['54001']],
    ['job options 2,000 arrays deep, patched', async (m) => [await m.member.from('jobs').update({ options: nested(2000) }).eq('id', m.task)], ['54001']],
    ['a comment anchor 2,000 arrays deep', async (m) => [await m.member.from('job_comments').update({ anchor: nested(2000) }).eq('id', m.comment)], ['54001']],
    ['pricing through its procedure, nested deep', async (m) => [await m.admin.rpc('org_set_pricing', { p_patch: { grades: nested(2000) } })], ['54001']],
    [
      'pricing grown past the size of a value, one key at a time',
      async (m) => {
        const answers: Answer[] = [];
        const chunk = 'x'.repeat(3.5 * 1024 * 1024);
        for (let i = 0; i * chunk.length <= MAX_JSON_BYTES; i++) answers.push(await m.admin.rpc('org_set_pricing', { p_patch: { [`k${i}`]: chunk } }));
        return answers;
      },
      [null, null, null, null, '54000'],
    ],
    ['a sign-up whose data nests deep', async (m) => [await clientOf(m.standin).auth.signUp({ email: 'deep@example.test', password: 'a-password', options: { data: { invite_code: 'RESTART001', more: nested(2000) } } })], ['validation_failed']],
    ['two jobs in one insert, the second refused', async (m) => [await m.member.from('jobs').insert([{ title: 'First of two' }, { title: 'Second', options: nested(2000) }])], ['54001']],
  ])('%s', async (_name, sequence, codes) => {
    const folder = join(root, `run-${++folders}`);
    const first = await startTrial({ port: 0, folder });
    if (!first.ok) throw new Error(first.reason);
    const m = await members(first.standin);
    const answers = await sequence(m);
    expect(answers.map(({ error }) => error?.code ?? null)).toEqual(codes);
    const held = first.standin.state().db.rows;
    await first.stop();

    const next = await startTrial({ port: 0, folder });
    expect(next.ok ? 'started' : next.reason).toBe('started');
    if (!next.ok) return;
    // What was answered with an error left nothing: the store holds what memory held.
    const kept = next.standin.state().db.rows;
    for (const table of ['jobs', 'job_comments', 'job_artifacts', 'pack_reviews', 'invitations', 'org_settings', 'profiles']) expect(kept[table], table).toEqual(held[table]);
    expect(kept.jobs!.map((row) => row.title)).not.toContain('First of two');
    expect(next.standin.auth.accountCount).toBe(2);
    await next.stop();
  });
});
