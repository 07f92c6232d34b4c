// The row rules of a caller's writes through the real client library: every insert, update and
// upsert meets the same checks (the owner, the links to other rows checked again on every
// update, the columns only the backend writes), so that no member moves a row into another's
// task or moves a status around the procedures.
import type { SupabaseClient } from '@supabase/supabase-js';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { Row } from './db';
import { SCHEMA } from './schema';
import { startStandin, type Standin } from './server';
import { signedIn } from './testing';

let standin: Standin;
let a: SupabaseClient;
let b: SupabaseClient;
let aId: string;
let bId: string;

beforeAll(async () => {
  standin = await startStandin();
  ({ client: a, userId: aId } = await signedIn(standin));
  ({ client: b, userId: bId } = await signedIn(standin));
});
afterAll(() => standin.close());

const seed = (row: Row) => standin.seed('jobs', row)[0]!;

/** A's task with a succeeded R1 and a draft comment on it, another task and a draft of A's; B's task with a draft R1. */
function world() {
  const aTask = seed({ owner_id: aId, title: 'A task', status: 'succeeded', builtin_agent: 'tobin', last_revision_no: 1 });
  const aR1 = seed({ owner_id: aId, title: 'A task', status: 'succeeded', builtin_agent: 'tobin', revision_of: aTask.id, revision_no: 1, revision_kind: 'agent', base_job_id: aTask.id });
  const aOther = seed({ owner_id: aId, title: 'A other', status: 'succeeded' });
  const aDraft = seed({ owner_id: aId, title: 'A draft' });
  const bTask = seed({ owner_id: bId, title: 'B task', status: 'succeeded', builtin_agent: 'tobin', last_revision_no: 1 });
  const bR1 = seed({ owner_id: bId, title: 'B task', builtin_agent: 'tobin', revision_of: bTask.id, revision_no: 1, revision_kind: 'agent', base_job_id: bTask.id });
  const [aComment] = standin.seed('job_comments', { task_id: aTask.id, job_id: aR1.id, body: 'Bend it less' });
  const ids = { aTask: aTask.id, aR1: aR1.id, aOther: aOther.id, aDraft: aDraft.id, bTask: bTask.id, bR1: bR1.id, aComment: aComment!.id } as Record<string, string>;
  return ids;
}
type World = ReturnType<typeof world>;

/** A value of the column's type other than any the rows hold. */
function otherValue(table: string, column: string): unknown {
  const spec = SCHEMA[table]!.columns[column]!;
  if (spec.values) return spec.values.find((value) => value !== 'draft');
  return { uuid: '00000000-0000-4000-8000-00000000abcd', text: 'changed', int: 99, bigint: 99, bool: true, jsonb: { changed: true }, timestamptz: '2030-01-01T00:00:00Z', 'text[]': ['changed'] }[spec.type];
}

/** A row each table takes from A, and the row of A's each update goes to. */
const inserts: Record<string, (w: World) => Row> = {
  jobs: () => ({ title: 'New' }),
  job_artifacts: (w) => ({ job_id: w.aDraft, kind: 'input', name: 'a.dxf', storage_path: `${w.aDraft}/input/a.dxf` }),
  job_comments: (w) => ({ task_id: w.aTask, job_id: w.aR1, body: 'More' }),
};
const updated: Record<string, (w: World) => string> = { jobs: (w) => w.aDraft, job_comments: (w) => w.aComment };

/** The columns a caller may not write: the backend's on insert and update, the fixed ones on update. */
const columnCases: [string, string, 'insert' | 'update'][] = Object.entries(SCHEMA).flatMap(([table, spec]) => [
  ...(spec.backendColumns ?? []).flatMap((column): [string, string, 'insert' | 'update'][] => [
    [table, column, 'insert'],
    ...(spec.rules.update ? [[table, column, 'update'] as [string, string, 'update']] : []),
  ]),
  ...(spec.fixedColumns ?? []).map((column): [string, string, 'update'] => [table, column, 'update']),
]);

/** Every row the tables of jobs hold, to see that a refused write changed none. */
const snapshot = () => JSON.stringify(['jobs', 'job_comments', 'job_artifacts'].map((table) => standin.db.rows(table)));

describe("a caller's write to a column only the backend writes", () => {
  it('covers every table a caller writes', () => {
    expect(Object.keys(inserts).sort()).toEqual(Object.entries(SCHEMA).filter(([, spec]) => spec.backendColumns).map(([table]) => table).sort());
  });

  it.each(columnCases)('%s.%s is refused on %s, and nothing changes', async (table, column, operation) => {
    const w = world();
    const before = snapshot();
    const value = otherValue(table, column);
    const { error } =
      operation === 'insert'
        ? await a.from(table).insert({ ...inserts[table]!(w), [column]: value })
        : await a.from(table).update({ [column]: value }).eq('id', updated[table]!(w));
    expect(error?.code).toBe('42501');
    expect(snapshot()).toBe(before);
  });
});

describe("a caller's links to other rows", () => {
  const version = (w: World, fields: Row) => ({ title: 'R', builtin_agent: 'tobin', revision_of: w.aTask, revision_kind: 'agent', base_job_id: w.aR1, ...fields });
  it.each<[string, (w: World) => PromiseLike<{ error: { code: string } | null }>, string | null]>([
    ["a version of one's own task on its R1", (w) => a.from('jobs').insert(version(w, {})), null],
    ["a version of one's own task based on another's job", (w) => a.from('jobs').insert(version(w, { base_job_id: w.bTask })), '42501'],
    ["a version of one's own task based on one's own other task", (w) => a.from('jobs').insert(version(w, { base_job_id: w.aOther })), '42501'],
    ["a version of another's task", (w) => a.from('jobs').insert(version(w, { revision_of: w.bTask, base_job_id: w.bTask })), '42501'],
    ['a manual version, which only its procedure makes', (w) => a.from('jobs').insert(version(w, { revision_kind: 'manual' })), '42501'],
    ['a root with a base', (w) => a.from('jobs').insert({ title: 'Root', base_job_id: w.aTask }), '42501'],
    ["moving one's version into another's task", (w) => b.from('jobs').update({ revision_of: w.aTask }).eq('id', w.bR1), '42501'],
    ["moving one's root under another's task", (w) => b.from('jobs').update({ revision_of: w.aTask }).eq('id', w.bTask), '42501'],
    ["moving one's version, base and all, into one's own other task", (w) => a.from('jobs').update({ revision_of: w.aOther, base_job_id: w.aOther }).eq('id', w.aR1), '42501'],
    ["a version's base moved to another's job", (w) => a.from('jobs').update({ base_job_id: w.bTask }).eq('id', w.aR1), '42501'],
    ["a version's base moved to a job of another task", (w) => a.from('jobs').update({ base_job_id: w.aOther }).eq('id', w.aR1), '42501'],
    ['an upsert over a draft that makes it succeeded', (w) => a.from('jobs').upsert({ id: w.aDraft, title: 'Done', status: 'succeeded' }), '42501'],
    ["a comment moved onto another's version", (w) => a.from('job_comments').update({ job_id: w.bR1 }).eq('id', w.aComment), '42501'],
    ['a comment moved onto a job of another task', (w) => a.from('job_comments').update({ job_id: w.aOther }).eq('id', w.aComment), '42501'],
    ["a comment's own edit", (w) => a.from('job_comments').update({ body: 'Bend it more', files: [] }).eq('id', w.aComment), null],
    ["a job's own title", (w) => a.from('jobs').update({ title: 'Renamed' }).eq('id', w.aDraft), null],
  ])('%s', async (_name, write, code) => {
    const w = world();
    const before = snapshot();
    const { error } = await write(w);
    expect(error?.code ?? null).toBe(code);
    if (code) expect(snapshot()).toBe(before);
  });

  it("leave another's task as it was: its numbers, its current version and its deletion", async () => {
    const w = world();
    await b.from('jobs').update({ revision_of: w.aTask, status: 'succeeded', revision_no: 99 }).eq('id', w.bR1);
    const made = await a.rpc('create_manual_revision', { p_base: w.aR1 });
    expect(made.error).toBeNull();
    expect((made.data as Row[])[0]).toMatchObject({ revision_no: 2 });
    expect((await a.rpc('finish_manual_revision', { p_version: (made.data as Row[])[0]!.id })).error).toBeNull();
    expect((await a.rpc('task_current_version', { p_task: w.aTask })).data).toBe((made.data as Row[])[0]!.id);
    expect((await a.from('jobs').delete().eq('id', w.aTask).select('id')).data).toEqual([{ id: w.aTask }]);
    expect(standin.db.find('jobs', 'id', w.bR1)).toMatchObject({ revision_of: w.bTask, status: 'draft', revision_no: 1 });
  });
});
