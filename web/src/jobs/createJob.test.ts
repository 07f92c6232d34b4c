// Creating a job with uploads, and running a task again, against the stand-in.
import { afterEach, beforeAll, describe, expect, it, vi } from 'vitest';
import { jobsBackend, seedFile, seedJob, signInUser, testQueryClient } from '../../tests/jobsBackend';
import type { Job, JobListItem } from '../data/records';

vi.mock('../data/backendClient', async () => (await import('../../tests/standinBackend')).standinBackendModule());

const backend = await jobsBackend();
const { standin } = backend;
const { createJob, DraftLeftError, rerunJob } = await import('./createJob');
const { queryKeys } = await import('../data/queryKeys');

let owner: string;
const file = (name: string, text: string, type = 'text/plain') => ({ name, type, size: text.length, bytes: new TextEncoder().encode(text) });
const UUID = '[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}';
const rows = (table: string, jobId: string) => standin.db.rows(table).filter((row) => row.job_id === jobId);

beforeAll(async () => {
  owner = await signInUser(backend);
});
afterEach(() => {
  standin.faults.clear();
  vi.restoreAllMocks();
});

describe('createJob', () => {
  const request = (files: ReturnType<typeof file>[], submit = true) => ({
    title: '  Bracket quote  ',
    instructions: 'ignored for a built-in agent',
    engine: 'codex',
    targetWorkerId: null,
    builtinAgent: 'tavelo',
    options: { effort: 'high' },
    priority: 1 as const,
    files,
    submit,
  });

  it('uploads each input under <job id>/input/<uuid>-<safe name>, records it, and submits', async () => {
    const client = testQueryClient();
    const heard: string[] = [];
    const job = await createJob(client, { ...request([file('报价单 rev2 (final).xlsx', 'x'), file('part.dxf', 'dxf', '')]), onProgress: (name) => heard.push(name) });
    expect(job).toMatchObject({ status: 'queued', title: 'Bracket quote', instructions: '', builtin_agent: 'tavelo', priority: 1 });
    expect(heard).toEqual(['报价单 rev2 (final).xlsx', 'part.dxf']);
    const inputs = rows('job_artifacts', job.id);
    expect(inputs.map((row) => row.name)).toEqual(['报价单 rev2 (final).xlsx', 'part.dxf']);
    expect(inputs[0]!.storage_path).toMatch(new RegExp(`^${job.id}/input/${UUID}-rev2_final\\.xlsx$`));
    expect(inputs[1]).toMatchObject({ mime_type: null, size_bytes: 3 });
    expect(standin.storage.get('job-artifacts', String(inputs[1]!.storage_path))?.toString()).toBe('dxf');
    expect(client.getQueryData(queryKeys.job(job.id))).toMatchObject({ status: 'queued' });
  });

  it('keeps the draft and the files stored so far when the second of three uploads fails', async () => {
    const client = testQueryClient();
    client.setQueryData<JobListItem[]>(queryKeys.jobs(owner), []);
    standin.faults.failOn({ area: 'storage', method: 'POST', path: /^object\/job-artifacts\// }, { status: 400, body: { statusCode: '500', error: 'internal', message: 'disk full' } }, 2);
    const submits = standin.calls('rest', 'rpc/submit_job').length;
    const failed = createJob(client, request([file('a.txt', 'a'), file('b.txt', 'b'), file('c.txt', 'c')]));
    await expect(failed).rejects.toMatchObject({ name: 'DraftLeftError', cause: { message: 'disk full' } });
    const list = client.getQueryData<JobListItem[]>(queryKeys.jobs(owner))!;
    expect(list).toHaveLength(1);
    expect(list[0]).toMatchObject({ status: 'draft', title: 'Bracket quote' });
    const draft = standin.db.find('jobs', 'id', list[0]!.id)!;
    expect(draft.status).toBe('draft');
    const inputs = rows('job_artifacts', String(draft.id));
    expect(inputs.map((row) => row.name)).toEqual(['a.txt']);
    expect(standin.storage.paths('job-artifacts').filter((path) => path.startsWith(`${draft.id}/`))).toEqual([inputs[0]!.storage_path]);
    expect(standin.calls('rest', 'rpc/submit_job')).toHaveLength(submits);
  });

  it('keeps the draft with the inputs copied before a copy failed, and uploads nothing', async () => {
    const client = testQueryClient();
    client.setQueryData<JobListItem[]>(queryKeys.jobs(owner), []);
    const source = seedJob(standin, owner, { status: 'succeeded' });
    const first = seedFile(standin, String(source.id), `${source.id}/input/u-a.dxf`, { name: 'a.dxf' });
    const gone = { ...first, id: 'x', name: 'gone.dxf', storage_path: `${source.id}/input/u-gone.dxf` };
    const failed = createJob(client, { ...request([file('new.txt', 'n')]), copyInputs: [first, gone] as never });
    await expect(failed).rejects.toMatchObject({ name: 'DraftLeftError', cause: { statusCode: '404' } });
    const [draft] = client.getQueryData<JobListItem[]>(queryKeys.jobs(owner))!;
    expect(draft).toMatchObject({ status: 'draft' });
    expect(rows('job_artifacts', draft!.id).map((row) => row.name)).toEqual(['a.dxf']);
  });

  it('a submission that fails after every input went up names the draft it leaves, with its inputs', async () => {
    const client = testQueryClient();
    client.setQueryData<JobListItem[]>(queryKeys.jobs(owner), []);
    standin.faults.failOn({ path: 'rpc/submit_job' }, { status: 500, body: { code: 'XX000', message: 'connection lost', details: null, hint: null } });
    const failed = await createJob(client, request([file('a.txt', 'a')])).catch((error: unknown) => error);
    expect(failed).toMatchObject({ name: 'DraftLeftError', inputsStored: true, cause: { message: 'connection lost' } });
    const [draft] = client.getQueryData<JobListItem[]>(queryKeys.jobs(owner))!;
    expect(draft).toMatchObject({ id: (failed as { draft: Job }).draft.id, status: 'draft' });
    expect(rows('job_artifacts', draft!.id).map((row) => row.name)).toEqual(['a.txt']);
  });

  it('never overwrites: an upload to a path that exists is refused', async () => {
    vi.spyOn(crypto, 'randomUUID').mockReturnValue('11111111-1111-4111-8111-111111111111');
    const failed = createJob(testQueryClient(), request([file('same.txt', 'first'), file('same.txt', 'second')], false));
    await expect(failed).rejects.toMatchObject({ cause: { statusCode: '409' } });
    const stored = standin.storage.paths('job-artifacts').filter((path) => path.endsWith('11111111-1111-4111-8111-111111111111-same.txt'));
    expect(stored).toHaveLength(1);
    expect(standin.storage.get('job-artifacts', stored[0]!)?.toString()).toBe('first');
  });
});

describe('rerunJob', () => {
  it('from R2 makes a new submitted root with R0\'s settings and its ordinary inputs copied', async () => {
    const root = seedJob(standin, owner, {
      title: 'Pack',
      instructions: '',
      builtin_agent: 'tobin',
      engine: 'claude-code',
      priority: -1,
      status: 'succeeded',
      options: { effort: 'max', locale: 'en', redo: { comments: [] } },
    });
    const rootId = String(root.id);
    seedFile(standin, rootId, `${rootId}/input/u1-part.dxf`, { name: 'part.dxf', mime_type: 'image/vnd.dxf' });
    seedFile(standin, rootId, `${rootId}/input/u2-base.json`, { name: '_redo/pack.json' });
    seedFile(standin, rootId, `${rootId}/input/u3-note.png`, { name: '_review/c1/note.png' });
    seedFile(standin, rootId, `${rootId}/input/u4-model.step`, { name: 'sub/model.step', size_bytes: null });
    seedJob(standin, owner, { revision_of: rootId, revision_no: 1, revision_kind: 'agent', status: 'succeeded' });
    const r2 = seedJob(standin, owner, { revision_of: rootId, revision_no: 2, revision_kind: 'agent', status: 'failed', options: { redo: { x: 1 } }, title: 'R2 title' });

    const job = await rerunJob(testQueryClient(), r2 as never);
    expect(job).toMatchObject({
      status: 'queued',
      revision_of: null,
      title: 'Pack',
      builtin_agent: 'tobin',
      engine: 'claude-code',
      priority: -1,
      options: { effort: 'max', locale: 'en' },
      metadata: { rerun_of: rootId },
    });
    expect(job.options).not.toHaveProperty('redo');
    const inputs = rows('job_artifacts', job.id);
    expect(inputs.map((row) => [row.name, row.mime_type, row.size_bytes])).toEqual([
      ['part.dxf', 'image/vnd.dxf', `bytes of ${rootId}/input/u1-part.dxf`.length],
      ['sub/model.step', null, null],
    ]);
    expect(inputs[0]!.storage_path).toMatch(new RegExp(`^${job.id}/input/${UUID}-part\\.dxf$`));
    expect(inputs[1]!.storage_path).toMatch(new RegExp(`^${job.id}/input/${UUID}-sub_model\\.step$`));
    expect(standin.storage.get('job-artifacts', String(inputs[0]!.storage_path))?.toString()).toBe(`bytes of ${rootId}/input/u1-part.dxf`);
  });

  // A new root that a failure leaves is named to the user; one that could not be filled is never made.
  it.each<[string, () => void, { made: boolean; inputsStored?: boolean }]>([
    ['reading the inputs fails: nothing is made', () => standin.faults.failOn({ area: 'rest', method: 'GET', path: 'job_artifacts' }, { status: 500, body: { code: 'XX000', message: 'down' } }), { made: false }],
    ['copying an input fails: the draft is named', () => standin.faults.failOn({ area: 'storage', method: 'POST' }, { status: 400, body: { statusCode: '500', error: 'internal', message: 'disk full' } }), { made: true, inputsStored: false }],
    ['the submission fails: the draft is named with its inputs', () => standin.faults.failOn({ path: 'rpc/submit_job' }, { status: 500, body: { code: 'XX000', message: 'down' } }), { made: true, inputsStored: true }],
  ])('%s', async (_case, arrange, { made, inputsStored }) => {
    const root = seedJob(standin, owner, { title: 'Again', builtin_agent: 'tavelo', status: 'succeeded' });
    seedFile(standin, String(root.id), `${root.id}/input/u1-part.dxf`, { name: 'part.dxf' });
    const client = testQueryClient();
    client.setQueryData<JobListItem[]>(queryKeys.jobs(owner), []);
    arrange();
    const failed = await rerunJob(client, root as never).catch((error: unknown) => error);
    const left = standin.db.rows('jobs').filter((row) => row.metadata && (row.metadata as { rerun_of?: unknown }).rerun_of === root.id);
    if (!made) {
      expect(failed).not.toBeInstanceOf(DraftLeftError);
      expect(left).toEqual([]);
      return;
    }
    expect(failed).toBeInstanceOf(DraftLeftError);
    expect(failed).toMatchObject({ inputsStored, draft: { id: left[0]!.id } });
    expect(left.map((row) => row.status)).toEqual(['draft']);
    expect(client.getQueryData<JobListItem[]>(queryKeys.jobs(owner))!.map((job) => job.id)).toEqual([left[0]!.id]);
  });
});
