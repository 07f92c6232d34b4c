// Saving a hand-made version against the stand-in: each outcome from a fault at its step, and
// the leftover a failed save hands to the next one.
import type { QueryClient } from '@tanstack/react-query';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { jobsBackend, seedJob, signInUser, testQueryClient } from '../../tests/jobsBackend';
import { BUCKET, CREATE, DELETE_ROW, FINISH, SERVER_DOWN, seedQuotationTask, STORAGE_DOWN, UPLOAD } from '../../tests/quotationTaskFixture';

vi.mock('../data/backendClient', async () => (await import('../../tests/standinBackend')).standinBackendModule());

const backend = await jobsBackend();
const { standin } = backend;
const { saveManualRevision } = await import('./manualRevision');
const { queryKeys } = await import('../data/queryKeys');
type Job = import('../data/records').Job;
type ManualRevisionFile = import('./manualRevision').ManualRevisionFile;
type ManualRevisionOutcome = import('./manualRevision').ManualRevisionOutcome;

let owner: string;
let root: Job;
let r1: Job;
let client: QueryClient;

beforeEach(async () => {
  standin.faults.clear();
  owner = await signInUser(backend);
  ({ root, r1 } = seedQuotationTask(standin, owner));
  client = testQueryClient();
  client.setQueryData(queryKeys.task(root.id), { task: root, versions: [r1] });
  client.setQueryData(queryKeys.jobs(owner), [{ ...root, versions: [r1] }]);
});

const files = (no: number): ManualRevisionFile[] => [
  { name: `quotation-R${no}.json`, body: new Blob(['{"items":[]}'], { type: 'application/json' }) },
  { name: `报价单-R${no}.html`, body: new Blob(['<p>quote</p>'], { type: 'text/html' }) },
  { name: `报价单-R${no}.xlsx`, body: new Blob([new Uint8Array([80, 75, 3, 4])]) },
];
const save = (extra: Partial<Parameters<typeof saveManualRevision>[1]> = {}) => saveManualRevision(client, { base: r1, task: root, files, ...extra });
const versions = () => standin.db.rows('jobs').filter((row) => row.revision_of === root.id && row.id !== r1.id);
const revisionObjects = (id: string) => standin.storage.paths(BUCKET).filter((path) => path.startsWith(`${id}/revision/`));
const cachedCurrent = () => client.getQueryData<{ task: Job }>(queryKeys.task(root.id))?.task.current_version_id;
/** What the backend does on finishing, for faults whose answer is lost on the way. */
const finishInBackend = () => {
  const draft = versions().find((row) => row.status === 'draft')!;
  standin.db.update('jobs', draft, { status: 'succeeded', finished_at: standin.db.clock.now() });
  standin.db.update('jobs', standin.db.find('jobs', 'id', root.id)!, { current_version_id: draft.id });
};

describe('a save that goes through', () => {
  it('numbers the version, stores its files as outputs, finishes it and makes it current in the caches', async () => {
    const made = vi.fn();
    const asked = vi.fn(files);
    const outcome = await save({ onMade: made, files: asked });
    expect(outcome).toMatchObject({ kind: 'saved', left: null, version: { revision_no: 2, status: 'succeeded', revision_kind: 'manual' } });
    const version = (outcome as Extract<ManualRevisionOutcome, { kind: 'saved' }>).version;
    expect(made).toHaveBeenCalledWith({ id: version.id, no: 2 });
    expect(asked).toHaveBeenCalledWith(2);
    const rows = standin.db.rows('job_artifacts').filter((row) => row.job_id === version.id);
    expect(rows.map((row) => [row.kind, row.name, row.mime_type, row.size_bytes])).toEqual([
      ['output', 'quotation-R2.json', 'application/json', 12],
      ['output', '报价单-R2.html', 'text/html', 12],
      ['output', '报价单-R2.xlsx', null, 4],
    ]);
    for (const row of rows) expect(row.storage_path).toMatch(new RegExp(`^${version.id}/revision/[0-9a-f-]{36}-`));
    expect(String(rows[1]!.storage_path)).toMatch(/-R2\.html$/);
    expect(cachedCurrent()).toBe(version.id);
    expect(client.getQueryData<Job[]>(queryKeys.jobs(owner))![0]!.current_version_id).toBe(version.id);
    expect(standin.misuses).toEqual([]);
  });
});

describe('outcomes of a fault', () => {
  let madeId = '';
  it.each<[string, () => void, (outcome: ManualRevisionOutcome) => void]>([
    [
      'another open version: refused with the task read again',
      () => seedJob(standin, owner, { revision_of: root.id, revision_no: 2, revision_kind: 'agent', status: 'queued' }),
      (outcome) => {
        expect(outcome).toMatchObject({ kind: 'refused', error: { code: '23505' }, left: null });
        expect((outcome as Extract<ManualRevisionOutcome, { kind: 'refused' }>).task?.versions).toHaveLength(2);
      },
    ],
    [
      'a base the backend refuses: refused with the task read again',
      () => standin.db.update('jobs', standin.db.find('jobs', 'id', r1.id)!, { status: 'failed' }),
      (outcome) => expect(outcome).toMatchObject({ kind: 'refused', error: { code: '22023' }, task: { task: { id: root.id } } }),
    ],
    [
      'no row in the answer: refused without a task',
      () => standin.faults.failOn(CREATE, { status: 200, body: [] }),
      (outcome) => expect(outcome).toMatchObject({ kind: 'refused', error: { message: 'create_manual_revision made no version' }, task: null }),
    ],
    [
      'a server error: refused without reading the task',
      () => standin.faults.failOn(CREATE, SERVER_DOWN),
      (outcome) => expect(outcome).toMatchObject({ kind: 'refused', error: { message: 'server down' }, task: null }),
    ],
    [
      'the second of three uploads: failed, the version removed with its first file',
      () => standin.faults.failOn(UPLOAD, STORAGE_DOWN, 2),
      (outcome) => {
        expect(outcome).toMatchObject({ kind: 'failed', no: 2, error: { message: 'disk full' }, left: null });
        expect(standin.calls('storage', UPLOAD.path).filter((call) => call.path.includes(madeId)).map((call) => call.status)).toEqual([200, 400]);
        expect(revisionObjects(madeId)).toEqual([]);
        expect(standin.db.find('jobs', 'id', madeId)).toBeUndefined();
      },
    ],
    [
      'a row of a file: failed, the version removed with the file',
      () => standin.faults.failOn({ area: 'rest', method: 'POST', path: 'job_artifacts' }, SERVER_DOWN),
      (outcome) => {
        expect(outcome).toMatchObject({ kind: 'failed', no: 2, left: null });
        expect(revisionObjects(madeId)).toEqual([]);
        expect(standin.db.find('jobs', 'id', madeId)).toBeUndefined();
      },
    ],
    [
      'the finish, and the removal after it: failed, leaving the draft',
      () => {
        standin.faults.failOn(FINISH, SERVER_DOWN);
        standin.faults.failOn(DELETE_ROW, SERVER_DOWN);
      },
      (outcome) => {
        const draft = versions()[0]!;
        expect(outcome).toEqual({ kind: 'failed', no: 2, error: expect.objectContaining({ message: 'server down' }), left: { id: draft.id, no: 2 } });
        expect(draft.status).toBe('draft');
      },
    ],
    [
      'the finish, and a removal the backend answers with no row while the version is still a draft: failed, leaving the draft',
      () => {
        standin.faults.failOn(FINISH, SERVER_DOWN);
        standin.faults.failOn(DELETE_ROW, { status: 200, body: [] });
      },
      (outcome) => {
        const draft = versions()[0]!;
        expect(draft.status).toBe('draft');
        expect(outcome).toEqual({ kind: 'failed', no: 2, error: expect.objectContaining({ message: 'server down' }), left: { id: draft.id, no: 2 } });
      },
    ],
    [
      'a finish whose answer is lost: saved, every file being stored',
      () => {
        standin.faults.before(FINISH, finishInBackend);
        standin.faults.failOn(FINISH, SERVER_DOWN);
      },
      (outcome) => {
        expect(outcome).toMatchObject({ kind: 'saved', version: { status: 'succeeded', revision_no: 2 }, left: null });
        expect(cachedCurrent()).toBe(versions()[0]!.id);
      },
    ],
    [
      'a finish whose answer is lost after a file went missing: filesLost',
      () => {
        standin.faults.before(FINISH, () => {
          finishInBackend();
          // The object is gone while its row stays, as after a removal that raced the finish.
          standin.storage.drop(BUCKET, revisionObjects(String(versions()[0]!.id))[0]!);
        });
        standin.faults.failOn(FINISH, SERVER_DOWN);
      },
      (outcome) => {
        expect(outcome).toMatchObject({ kind: 'filesLost', version: { status: 'succeeded' }, left: null });
        expect(cachedCurrent()).toBe(versions()[0]!.id);
      },
    ],
    [
      'an upload that fails after the version was finished elsewhere: filesLost, the uploads not all made',
      () => {
        standin.faults.before(UPLOAD, finishInBackend, 3);
        standin.faults.failOn(UPLOAD, STORAGE_DOWN, 3);
      },
      (outcome) => expect(outcome).toMatchObject({ kind: 'filesLost', version: { status: 'succeeded' } }),
    ],
  ])('%s', async (_name, arrange, check) => {
    arrange();
    const outcome = await save({ onMade: ({ id }) => void (madeId = id) });
    check(outcome);
    expect(standin.misuses).toEqual([]);
  });
});

describe('leftovers', () => {
  it('a leftover whose removal fails leaves the save stuck before anything is made', async () => {
    const leftover = seedJob(standin, owner, { revision_of: root.id, revision_no: 2, revision_kind: 'manual', status: 'draft' });
    standin.faults.failOn(DELETE_ROW, SERVER_DOWN);
    const creates = standin.calls('rest', CREATE.path).length;
    const outcome = await save({ leftover: { id: String(leftover.id), no: 2 } });
    expect(outcome).toMatchObject({ kind: 'stuck', error: { message: 'server down' }, left: { id: leftover.id, no: 2 } });
    expect(standin.calls('rest', CREATE.path)).toHaveLength(creates);
  });

  it('a failed save hands its draft to the next one, which removes it and saves R3', async () => {
    standin.faults.failOn(UPLOAD, STORAGE_DOWN, 2);
    standin.faults.failOn(DELETE_ROW, SERVER_DOWN);
    const failed = await save();
    expect(failed).toMatchObject({ kind: 'failed', no: 2, left: { no: 2 } });
    const left = failed.left!;
    // The removal took the files before the row refused to go; the draft still blocks the task.
    expect(standin.db.find('jobs', 'id', left.id)).toMatchObject({ status: 'draft' });
    expect((await save()).kind).toBe('refused');
    const next = await save({ leftover: left });
    expect(next).toMatchObject({ kind: 'saved', version: { revision_no: 3 } });
    expect(standin.db.find('jobs', 'id', left.id)).toBeUndefined();
  });

  it('a leftover finished meanwhile is left alone and a new version is made', async () => {
    const finished = seedJob(standin, owner, { revision_of: root.id, revision_no: 2, revision_kind: 'manual', status: 'succeeded' });
    const outcome = await saveManualRevision(client, { base: finished as unknown as Job, task: root, files, leftover: { id: String(finished.id), no: 2 } });
    expect(outcome).toMatchObject({ kind: 'saved', version: { revision_no: 3 } });
    expect(standin.db.find('jobs', 'id', finished.id)).toMatchObject({ status: 'succeeded' });
  });
});
