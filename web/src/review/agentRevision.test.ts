// Starting an agent revision against the stand-in: the request built, checked and sent in each
// report language, and a fault at each step leaving exactly what should remain.
import type { QueryClient } from '@tanstack/react-query';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { jobsBackend, nextId, seedFile, seedJob, signInUser, testQueryClient } from '../../tests/jobsBackend';
import type { Row } from '../../standin/db';
import type { CallMatch } from '../../standin/faults';

vi.mock('../data/backendClient', async () => (await import('../../tests/standinBackend')).standinBackendModule());

const backend = await jobsBackend();
const { standin } = backend;
const { startAgentRevision } = await import('./agentRevision');
const { RedoRefusedError, RevisionFilesLostError, RevisionNotStartedError } = await import('./revisionErrors');
const { ForeignCommentFileError } = await import('./errors');
const { queryKeys } = await import('../data/queryKeys');
const { default: submitRevision } = await import('../../standin/procedures/submit_revision');
const { SimulatedJobWorker } = await import('../../standin/simulatedJobWorker');
const { revisionScript } = await import('../../standin/revisionScript');
type Job = import('../data/records').Job;
type ReviewComment = import('./model').ReviewComment;
type AgentRevisionInput = import('./agentRevision').AgentRevisionInput;

const BUCKET = 'job-artifacts';
const SUBMIT: CallMatch = { area: 'rest', path: 'rpc/submit_revision' };
const CANCEL: CallMatch = { area: 'rest', path: 'rpc/cancel_job' };
const DELETE_ROW: CallMatch = { area: 'rest', method: 'DELETE', path: 'jobs' };
const COPY: CallMatch = { area: 'storage', method: 'POST', path: 'object/copy' };
const SERVER_DOWN = { status: 500, body: { code: 'XX000', details: null, hint: null, message: 'server down' } };

let owner: string;
let task: Job;
let r1: Job;
let comments: ReviewComment[];
let client: QueryClient;
let warn: ReturnType<typeof vi.spyOn>;

const asJob = (row: Row) => row as unknown as Job;
const row = (id: string) => standin.db.find('jobs', 'id', id);
const versionsOf = () => standin.db.rows('jobs').filter((job) => job.revision_of === task.id);
const newVersion = () => versionsOf().find((job) => job.revision_no === 2);
const inputObjects = (id: string) => standin.storage.paths(BUCKET).filter((path) => path.startsWith(`${id}/input/`));

/** A pack task with R1 succeeded: its outputs, the root's inputs, and two drafts with files. */
function seedTask(locale: 'en' | 'zh-CN') {
  task = asJob(seedJob(standin, owner, { status: 'succeeded', builtin_agent: 'tobin', engine: 'codex', last_revision_no: 1, options: { locale, effort: 'medium' } }));
  r1 = asJob(seedJob(standin, owner, { revision_of: task.id, revision_no: 1, revision_kind: 'agent', status: 'succeeded', builtin_agent: 'tobin', engine: 'codex', priority: 1, options: { locale, effort: 'medium' } }));
  seedFile(standin, task.id, `${task.id}/input/u1-bracket.dxf`, { name: 'bracket.dxf' });
  for (const name of ['pack.json', 'notes.md', 'parts-list.json']) seedFile(standin, r1.id, `${r1.id}/output/${name}`, { kind: 'output', name });
  comments = [
    { body: 'Bend radius too small', anchor: { kind: 'part', view: 'drawing', target: 'part:P-1', label: 'P-1', point: [10, 20], space: 'dxf' }, files: ['snapshot.png'] },
    { body: 'Use 2 mm everywhere', anchor: null, files: ['notes.pdf'] },
  ].map(({ body, anchor, files }) => {
    const id = crypto.randomUUID();
    const listed = files.map((name) => {
      const path = `${task.id}/review/${id}/${nextId()}-${name}`;
      standin.storage.put(BUCKET, path, `bytes of ${name}`, name.endsWith('.png') ? 'image/png' : 'application/pdf');
      return { path, name };
    });
    return standin.seed('job_comments', { id, task_id: task.id, job_id: r1.id, body, anchor, files: listed })[0] as unknown as ReviewComment;
  });
}

const input = (extra: Partial<AgentRevisionInput> = {}): AgentRevisionInput => ({ task, base: r1, comments, effort: 'high', targetWorkerId: null, ...extra });
const failure = (promise: Promise<unknown>) => promise.then(() => Promise.reject(new Error('the revision started')), (error: unknown) => error);

beforeEach(async () => {
  standin.faults.clear();
  owner = await signInUser(backend);
  client = testQueryClient();
  warn = vi.spyOn(console, 'warn').mockImplementation(() => {});
});
afterEach(() => vi.restoreAllMocks());

describe('a revision that starts', () => {
  it.each([
    ['en', 'Part P-1 · Drawing · point (10.0, 20.0)', 'Whole job', 'Part P-1 · Drawing · point (10.0, 20.0): Bend radius too small'],
    ['zh-CN', '零件 P-1 · 原图 · 点 (10.0, 20.0)', '整单意见', '零件 P-1 · 原图 · 点 (10.0, 20.0)：Bend radius too small'],
  ] as const)('sends its request in the report language %s, with every input copied, and submits the comments', async (locale, located, whole, note) => {
    seedTask(locale);
    const progress = vi.fn();
    const version = await startAgentRevision(client, input({ onProgress: progress }));
    expect(version).toMatchObject({ status: 'queued', revision_no: 2, revision_kind: 'agent', base_job_id: r1.id, builtin_agent: 'tobin', engine: 'codex', priority: 1, instructions: '' });

    const [c1, c2] = comments as [ReviewComment, ReviewComment];
    const options = row(version.id)!.options as Row;
    expect(options).toMatchObject({ locale, effort: 'high' });
    expect(options.redo).toEqual({
      base_job: r1.id,
      comments: [
        { id: c1.id, text: c1.body, target: 'part:P-1', where: { view: 'drawing', point: [10, 20], space: 'dxf', label: 'P-1', locator: located, snapshot: `_review/${c1.id}/snapshot.png` }, files: [`_review/${c1.id}/snapshot.png`] },
        { id: c2.id, text: c2.body, target: null, where: { locator: whole }, files: [`_review/${c2.id}/notes.pdf`] },
      ],
      files: ['_redo/pack.json', '_redo/parts-list.json', `_review/${c1.id}/snapshot.png`, `_review/${c2.id}/notes.pdf`],
      parts: [{ id: 'P-1', note }],
    });

    const inputs = standin.db.rows('job_artifacts').filter((artifact) => artifact.job_id === version.id);
    const sizeOf = (path: string) => `bytes of ${path}`.length;
    expect(inputs.map((artifact) => [artifact.name, artifact.mime_type, artifact.size_bytes])).toEqual([
      ['bracket.dxf', null, sizeOf(`${task.id}/input/u1-bracket.dxf`)],
      ['_redo/pack.json', null, sizeOf(`${r1.id}/output/pack.json`)],
      ['_redo/parts-list.json', null, sizeOf(`${r1.id}/output/parts-list.json`)],
      // The comments' files take their stored type and size.
      [`_review/${c1.id}/snapshot.png`, 'image/png', 'bytes of snapshot.png'.length],
      [`_review/${c2.id}/notes.pdf`, 'application/pdf', 'bytes of notes.pdf'.length],
    ]);
    expect(inputObjects(version.id)).toHaveLength(5);
    expect(progress.mock.calls).toEqual([[0, 5], [1, 5], [2, 5], [3, 5], [4, 5], [5, 5]]);
    for (const comment of comments) expect(standin.db.find('job_comments', 'id', comment.id)!.submitted_in).toBe(version.id);
    expect(client.getQueryData(queryKeys.job(version.id))).toMatchObject({ status: 'queued' });
    expect(warn).not.toHaveBeenCalled();
    expect(standin.misuses).toEqual([]);
  });

  it('is answered by the simulated worker, which reads what it was handed and replies to each comment', async () => {
    // Revisions queued by the tests before would be claimed first.
    for (const queued of standin.db.rows('jobs').filter((job) => job.status === 'queued')) standin.db.update('jobs', queued, { status: 'cancelled' });
    seedTask('en');
    const version = await startAgentRevision(client, input());
    await new SimulatedJobWorker(standin, { script: (job) => revisionScript(standin, job) }).runNext();
    expect(row(version.id)).toMatchObject({ status: 'succeeded' });
    const outputs = standin.db.rows('job_artifacts').filter((artifact) => artifact.job_id === version.id && artifact.kind === 'output');
    expect(outputs.map((artifact) => artifact.name)).toEqual(['pack.json', 'parts-list.json', 'revision.json']);
    const report = JSON.parse(standin.storage.get(BUCKET, String(outputs[2]!.storage_path))!.toString('utf8')) as Row;
    expect(report).toMatchObject({
      base_job: r1.id,
      replies: [
        { comment: comments[0]!.id, status: 'done', text: 'Done as asked. Looked at snapshot.png.' },
        { comment: comments[1]!.id, status: 'partial', text: 'Changed what the comment asks where it applies. Looked at notes.pdf.' },
      ],
      not_reached: [],
    });
  });

  it('appends given parts the comments do not name, and reads on when a comment folder cannot be listed', async () => {
    seedTask('en');
    standin.faults.failOn({ area: 'storage', method: 'POST', path: /^object\/list\// }, { status: 400, body: { statusCode: '500', error: 'internal', message: 'down' } });
    const version = await startAgentRevision(client, input({ parts: [{ id: 'P-1' }, { id: 'P-7' }] }));
    expect(((row(version.id)!.options as Row).redo as Row).parts).toEqual([{ id: 'P-1', note: expect.any(String) }, { id: 'P-7' }]);
    const snapshots = standin.db.rows('job_artifacts').filter((artifact) => artifact.job_id === version.id && String(artifact.name).startsWith('_review/'));
    expect(snapshots.filter((artifact) => artifact.mime_type === null)).toHaveLength(1);
  });
});

describe('a revision refused before anything is written', () => {
  // The last column: whether the draft's insert was tried.
  it.each<[string, () => void, (error: unknown) => void, boolean?]>([
    [
      'a comment on a target the pack agent does not take',
      () => standin.db.update('job_comments', standin.db.find('job_comments', 'id', comments[1]!.id)!, { anchor: { kind: 'part', target: 'items', label: 'x' } }),
      (error) => {
        expect(error).toBeInstanceOf(RedoRefusedError);
        expect(warn).toHaveBeenCalledWith(`The database would refuse this revision: comment ${comments[1]!.id} targets items`);
      },
    ],
    [
      'a comment file listed outside its folder',
      () => standin.db.update('job_comments', standin.db.find('job_comments', 'id', comments[0]!.id)!, { files: [{ path: `${r1.id}/output/pack.json`, name: 'pack.json' }] }),
      (error) => {
        expect(error).toMatchObject({ step: 'read', left: null });
        expect((error as InstanceType<typeof RevisionNotStartedError>).failure).toBeInstanceOf(ForeignCommentFileError);
      },
    ],
    [
      'a file path of a comment that climbs out of its folder',
      () => standin.db.update('job_comments', standin.db.find('job_comments', 'id', comments[0]!.id)!, { files: [{ path: `${task.id}/review/${comments[0]!.id}/../../../${r1.id}/output/pack.json`, name: 'x' }] }),
      (error) => expect(error).toMatchObject({ step: 'read', left: null }),
    ],
    [
      'a failing read of the outputs',
      () => standin.faults.failOn({ area: 'rest', method: 'GET', path: 'job_artifacts' }, SERVER_DOWN),
      (error) => {
        expect(error).toMatchObject({ name: 'RevisionNotStartedError', step: 'read', left: null, message: 'server down' });
        expect(warn).toHaveBeenCalledWith('The revision did not start (read): server down [XX000]');
      },
    ],
    [
      'a refused insert',
      () => standin.faults.failOn({ area: 'rest', method: 'POST', path: 'jobs' }, { status: 403, body: { code: '42501', details: null, hint: null, message: 'agent switched off' } }),
      (error) => expect(error).toMatchObject({ step: 'insert', left: null, failure: { code: '42501' } }),
      true,
    ],
    [
      'an insert beside another open version',
      () => seedJob(standin, owner, { revision_of: task.id, revision_no: 3, revision_kind: 'manual', status: 'draft' }),
      (error) => expect(error).toMatchObject({ step: 'insert', left: null, failure: { code: '23505' } }),
      true,
    ],
  ])('%s', async (_name, arrange, check, inserted = false) => {
    seedTask('en');
    arrange();
    // The drafts as the dialog reads them.
    comments = (await backend.backendClient.from('job_comments').select('*').eq('task_id', task.id).order('created_at').order('id')).data as ReviewComment[];
    const writes = standin.log.length;
    check(await failure(startAgentRevision(client, input())));
    expect(newVersion()).toBeUndefined();
    expect(standin.log.slice(writes).filter((call) => call.method !== 'GET' && !call.path.startsWith('object/list'))).toEqual(
      inserted ? [expect.objectContaining({ path: 'jobs', method: 'POST' })] : [],
    );
    for (const comment of comments) expect(standin.db.find('job_comments', 'id', comment.id)!.submitted_in).toBeNull();
    expect(client.getQueryState(queryKeys.taskComments(task.id))).toBeUndefined();
  });
});

describe('a copy or submit that fails takes the draft back', () => {
  const setStatus = (status: string) => () => void standin.db.update('jobs', newVersion()!, { status });
  /** Another window's submission, or one whose answer was lost: the backend's own procedure. */
  const submitInBackend = () => void submitRevision.run({ p_job: newVersion()!.id }, { db: standin.db, caller: { userId: owner, admin: false } });
  const submittedMeanwhile = () => standin.faults.before(DELETE_ROW, setStatus('queued'));
  /** Another window deleting the draft, files first. */
  const deletedElsewhere = () => {
    const version = newVersion()!;
    for (const path of inputObjects(String(version.id))) standin.storage.drop(BUCKET, path);
    standin.db.delete('jobs', version);
  };

  it.each<[string, () => void, { error: string; step?: string; left?: 'none' | 'draft'; outcome?: string }, string | null, number]>([
    ['a failed copy: the draft and its copies are removed', () => standin.faults.failOn(COPY, SERVER_DOWN, 3), { error: 'RevisionNotStartedError', step: 'copy', left: 'none' }, null, 0],
    [
      'a failed copy whose removal fails too: the draft remains',
      () => {
        standin.faults.failOn(COPY, SERVER_DOWN, 3);
        standin.faults.failOn(DELETE_ROW, SERVER_DOWN);
      },
      { error: 'RevisionNotStartedError', step: 'copy', left: 'draft' },
      'draft',
      0,
    ],
    [
      'a submission refused because a comment was edited',
      () => standin.faults.before(SUBMIT, () => void standin.db.update('job_comments', standin.db.find('job_comments', 'id', comments[0]!.id)!, { body: 'Changed' })),
      { error: 'RevisionNotStartedError', step: 'submit', left: 'none' },
      null,
      0,
    ],
    [
      'a draft that would not go although still a draft: it remains',
      () => {
        standin.faults.failOn(SUBMIT, SERVER_DOWN);
        standin.faults.failOn(DELETE_ROW, { status: 200, body: [] });
      },
      { error: 'RevisionNotStartedError', step: 'submit', left: 'draft' },
      'draft',
      0,
    ],
    [
      'a draft deleted elsewhere meanwhile',
      () => {
        standin.faults.before(SUBMIT, deletedElsewhere);
      },
      { error: 'RevisionNotStartedError', step: 'submit', left: 'none' },
      null,
      0,
    ],
    [
      'a submit whose answer is lost, every file still there: started',
      () => {
        standin.faults.before(SUBMIT, submitInBackend);
        standin.faults.failOn(SUBMIT, SERVER_DOWN);
      },
      { error: 'none' },
      'queued',
      5,
    ],
    [
      'a submission during the removal: its files lost, it is cancelled',
      () => {
        standin.faults.failOn(SUBMIT, SERVER_DOWN);
        submittedMeanwhile();
      },
      { error: 'RevisionFilesLostError', outcome: 'cancelled' },
      'cancelled',
      0,
    ],
    [
      'a copy failing as the draft is submitted elsewhere: not all files known, it is cancelled',
      () => {
        standin.faults.before(COPY, setStatus('queued'), 2);
        standin.faults.failOn(COPY, SERVER_DOWN, 2);
      },
      { error: 'RevisionFilesLostError', outcome: 'cancelled' },
      'cancelled',
      // What was copied before the failure stays with the cancelled version.
      1,
    ],
    [
      'files lost and the cancel refused after the run ended',
      () => {
        standin.faults.failOn(SUBMIT, SERVER_DOWN);
        submittedMeanwhile();
        standin.faults.before(CANCEL, setStatus('failed'));
      },
      { error: 'RevisionFilesLostError', outcome: 'ended' },
      'failed',
      0,
    ],
    [
      'files lost and the cancel failing while it is still queued',
      () => {
        standin.faults.failOn(SUBMIT, SERVER_DOWN);
        submittedMeanwhile();
        standin.faults.failOn(CANCEL, SERVER_DOWN);
      },
      { error: 'RevisionFilesLostError', outcome: 'open' },
      'queued',
      0,
    ],
  ])('%s', async (_name, arrange, expected, status, objects) => {
    seedTask('en');
    client.setQueryData(queryKeys.taskComments(task.id), comments);
    let made = '';
    const unwatch = standin.db.onChange(({ table, type, record }) => {
      if (table === 'jobs' && type === 'INSERT' && record?.revision_of === task.id) made = String(record.id);
    });
    arrange();
    const result = await startAgentRevision(client, input()).catch((error: unknown) => error);
    unwatch();
    const version = newVersion();
    expect(made).not.toBe('');
    expect(version?.status ?? null).toBe(status);
    if (expected.error === 'none') {
      expect(result).toMatchObject({ id: version!.id, status: 'queued' });
    } else {
      expect((result as Error).name).toBe(expected.error);
      if (expected.step) expect(result).toMatchObject({ step: expected.step });
      if (expected.left === 'none') expect((result as InstanceType<typeof RevisionNotStartedError>).left).toBeNull();
      if (expected.left === 'draft') expect(result).toMatchObject({ left: { id: version!.id, status: 'draft' } });
      if (expected.outcome) {
        expect(result).toBeInstanceOf(RevisionFilesLostError);
        expect(result).toMatchObject({ outcome: expected.outcome, revision: { id: version!.id }, message: `R2 was queued, but its files were removed meanwhile (${expected.outcome})` });
      }
      expect(client.getQueryState(queryKeys.taskComments(task.id))!.isInvalidated).toBe(true);
    }
    expect(inputObjects(made)).toHaveLength(objects);
    if (status === null) expect(client.getQueryData(queryKeys.job(made))).toBeUndefined();
    for (const comment of comments) expect(standin.db.find('job_comments', 'id', comment.id)!.submitted_in).toBe(expected.error === 'none' ? made : null);
    expect(standin.misuses).toEqual([]);
  });
});
