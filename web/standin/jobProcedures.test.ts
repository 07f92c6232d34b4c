// The job procedures' rules and the simulated job worker, through the real client library.
import type { SupabaseClient } from '@supabase/supabase-js';
import { afterAll, beforeAll, beforeEach, describe, expect, it } from 'vitest';
import type { Row } from './db';
import { startStandin, type Standin } from './server';
import { SimulatedJobWorker, type JobScriptStep } from './simulatedJobWorker';
import { eventually, signedIn } from './testing';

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

const job = (fields: Row = {}) => standin.seed('jobs', { owner_id: userId, title: 'J', ...fields })[0]!;
const stored = (row: Row) => standin.db.find('jobs', 'id', row.id)!;

describe('submit_job and cancel_job', () => {
  it.each([
    ['submit_job', 'a draft', { status: 'draft' }, null, 'queued'],
    ['submit_job', 'a failed job', { status: 'failed' }, '22023', 'failed'],
    ['submit_job', "another user's draft", { status: 'draft', owner_id: 'other' }, '42501', 'draft'],
    ['cancel_job', 'a running job', { status: 'running', waiting_until: '2030-01-01T00:00:00Z' }, null, 'cancelled'],
    ['cancel_job', 'a draft', { status: 'draft' }, '22023', 'draft'],
    ['cancel_job', "another user's queued job", { status: 'queued', owner_id: 'other' }, '42501', 'queued'],
  ] as [string, string, Row, string | null, string][])('%s on %s', async (procedure, _name, fields, code, status) => {
    const row = job({ ...fields, owner_id: fields.owner_id === 'other' ? otherId : userId });
    const { data, error } = await client.rpc(procedure, { p_job_id: row.id });
    expect(error?.code ?? null).toBe(code);
    expect(stored(row).status).toBe(status);
    if (!code) expect(data).toMatchObject({ id: row.id, status });
    if (procedure === 'cancel_job' && !code) expect(stored(row)).toMatchObject({ waiting_until: null, finished_at: expect.any(String) });
  });

  it('an unknown job is P0002', async () => {
    const { error } = await client.rpc('submit_job', { p_job_id: '00000000-0000-4000-8000-999999999999' });
    expect(error?.code).toBe('P0002');
  });
});

describe('answer_job_questions', () => {
  const round = (fields: Row = {}) => {
    const owner = job({ status: 'running', waiting_until: '2030-01-01T00:00:00Z' });
    const [row] = standin.seed('job_questions', { job_id: owner.id, round: 1, status: 'open', expires_at: '2030-01-01T00:00:00Z', questions: [{ id: 'a' }, { id: 'b' }], ...fields });
    return { owner, row: row! };
  };
  const both = [{ id: 'a', choice: 0, text: null }, { id: 'b', choice: null, text: 'x' }];

  it.each([
    ['answers an open round and the job stops waiting', {}, both, null],
    ['refuses an expired round', { expires_at: '2020-01-01T00:00:00Z' }, both, '22023'],
    ['refuses a round already answered', { status: 'answered' }, both, '22023'],
    ['refuses answers that leave a question out', {}, both.slice(0, 1), '22023'],
  ])('%s', async (_name, fields, answers, code) => {
    const { owner, row } = round(fields);
    const { data, error } = await client.rpc('answer_job_questions', { p_id: row.id, p_answers: answers });
    expect(error?.code ?? null).toBe(code);
    if (code) return expect(stored(owner).waiting_until).not.toBeNull();
    expect(data).toMatchObject({ id: row.id, status: 'answered', answers });
    expect(stored(owner).waiting_until).toBeNull();
  });
});

describe('current versions', () => {
  it('set_current_version takes a succeeded version of the task; task_current_version names it', async () => {
    const root = job({ status: 'succeeded' });
    const r1 = job({ revision_of: root.id, revision_no: 1, status: 'succeeded' });
    const r2 = job({ revision_of: root.id, revision_no: 2, status: 'succeeded' });
    const failed = job({ revision_of: root.id, revision_no: 3, status: 'failed' });
    const current = async () => (await client.rpc('task_current_version', { p_task: root.id })).data;
    expect(await current()).toBe(r2.id);
    expect((await client.rpc('set_current_version', { p_task: root.id, p_version: r1.id })).data).toMatchObject({ id: root.id, current_version_id: r1.id });
    expect(await current()).toBe(r1.id);
    expect((await client.rpc('set_current_version', { p_task: root.id, p_version: failed.id })).error?.code).toBe('22023');
    expect((await client.rpc('set_current_version', { p_task: root.id, p_version: job({ status: 'succeeded' }).id })).error?.code).toBe('22023');
  });
});

describe('the simulated job worker', () => {
  // Jobs queued by the tests above would be claimed first.
  beforeEach(() => {
    for (const row of standin.db.rows('jobs').filter((r) => r.status === 'queued')) standin.db.update('jobs', row, { status: 'cancelled' });
  });

  it('claims a queued job, lets a round expire, and fails the job with its error', async () => {
    const row = job({ status: 'queued' });
    const worker = new SimulatedJobWorker(standin, {
      script: [
        { kind: 'ask', questions: [{ id: 'q' }], waitMinutes: 0.001 },
        { kind: 'fail', error: 'the engine stopped' },
      ],
    });
    await worker.runNext();
    expect(stored(row)).toMatchObject({ status: 'failed', error: 'the engine stopped', worker_id: worker.workerId, waiting_until: null });
    expect(standin.db.rows('job_questions').find((q) => q.job_id === row.id)).toMatchObject({ status: 'expired', round: 1 });
    const events = standin.db.rows('job_events').filter((e) => e.job_id === row.id).map((e) => [e.kind, e.message]);
    expect(events).toEqual([
      ['status', 'claimed'],
      ['status', 'running'],
      ['status', 'failed'],
      ['error', 'the engine stopped'],
    ]);
  });

  it('leaves a job aimed at another worker, and stops writing once its job is cancelled', async () => {
    const aimed = job({ status: 'queued', target_worker_id: '00000000-0000-4000-8000-0000000000ff' });
    const mine = job({ status: 'queued' });
    const worker = new SimulatedJobWorker(standin, {
      script: [
        { kind: 'ask', questions: [{ id: 'q' }] },
        { kind: 'output', name: 'late.txt', bytes: 'late' },
        { kind: 'succeed' },
      ],
    });
    const run = worker.runNext();
    await eventually(() => expect(standin.db.rows('job_questions').some((q) => q.job_id === mine.id)).toBe(true));
    expect((await client.rpc('cancel_job', { p_job_id: mine.id })).error).toBeNull();
    await run;
    expect(stored(mine).status).toBe('cancelled');
    expect(stored(aimed).status).toBe('queued');
    expect(standin.db.rows('job_artifacts').filter((a) => a.job_id === mine.id)).toEqual([]);
    expect(standin.db.rows('job_questions').find((q) => q.job_id === mine.id)?.status).toBe('cancelled');
  });

  it('fails a job whose script throws, with the error, and goes on to the next job', async () => {
    const broken = job({ status: 'queued' });
    const next = job({ status: 'queued' });
    function* crashing(): Generator<JobScriptStep> {
      yield { kind: 'event', event: 'log', message: 'writing outputs' };
      throw new Error('disk full');
    }
    const worker = new SimulatedJobWorker(standin, { script: (row) => (row.id === broken.id ? crashing() : [{ kind: 'succeed' }]) });
    const stop = worker.start(10);
    await eventually(() => expect(stored(next).status).toBe('succeeded'));
    stop();
    expect(stored(broken)).toMatchObject({ status: 'failed', error: 'disk full', finished_at: expect.any(String) });
    expect(standin.db.rows('job_events').filter((e) => e.job_id === broken.id).map((e) => [e.kind, e.message]).slice(-3)).toEqual([
      ['log', 'writing outputs'],
      ['status', 'failed'],
      ['error', 'disk full'],
    ]);
  });
});
