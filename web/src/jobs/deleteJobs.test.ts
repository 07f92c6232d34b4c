// Deleting tasks and single versions, read from the stand-in's request log.
import { afterEach, beforeAll, describe, expect, it, vi } from 'vitest';
import { jobsBackend, seedFile, seedJob, signInUser, testQueryClient } from '../../tests/jobsBackend';
import type { Row } from '../../standin/db';
import type { Job, JobListItem } from '../data/records';

vi.mock('../data/backendClient', async () => (await import('../../tests/standinBackend')).standinBackendModule());

const backend = await jobsBackend();
const { standin } = backend;
const { deleteJobs, JobsPartlyDeletedError } = await import('./deleteJobs');
const { deleteVersion, deleteVersionOf, VersionNotDeletableError } = await import('./taskService');
const { queryKeys } = await import('../data/queryKeys');

let owner: string;
beforeAll(async () => {
  owner = await signInUser(backend);
});
afterEach(() => {
  standin.faults.clear();
  vi.restoreAllMocks();
});

/** The calls made from now on: storage removes (their path lists) and row deletes. */
function watchLog() {
  const start = standin.log.length;
  const since = () => standin.log.slice(start);
  return {
    removes: () => since().filter((e) => e.area === 'storage' && e.method === 'DELETE').map((e) => (e.body as { prefixes: string[] }).prefixes),
    rowDeletes: () => since().filter((e) => e.area === 'rest' && e.method === 'DELETE'),
    storageCalls: () => since().filter((e) => e.area === 'storage'),
  };
}

const exists = (id: unknown) => standin.db.find('jobs', 'id', id) !== undefined;
const asJob = (row: Row) => row as unknown as Job;

describe('deleteJobs keeps a task that is not removable when it is deleted', () => {
  /** Another window submits the draft root between the read and the delete. */
  const submittedMeanwhile = (root: Row) => {
    standin.faults.before({ area: 'rest', method: 'DELETE', path: 'jobs' }, () => {
      standin.db.update('jobs', standin.db.find('jobs', 'id', root.id)!, { status: 'queued' });
    });
  };
  it.each([
    [
      'a root with an active version',
      'succeeded',
      (root: Row) => {
        seedJob(standin, owner, { revision_of: root.id, revision_no: 1, status: 'queued' });
      },
      { removes: 0, rowDeletes: 0, status: 'succeeded' },
    ],
    // Its input files are gone by then: it would run without them, so it is cancelled.
    ['a draft root that another window submitted between the read and the delete', 'draft', submittedMeanwhile, { removes: 1, rowDeletes: 1, status: 'cancelled' }],
  ])('%s', async (_name, status, arrange, expected) => {
    const root = seedJob(standin, owner, { status });
    seedFile(standin, String(root.id), `${root.id}/input/u-a.txt`);
    arrange(root);
    const log = watchLog();
    expect(await deleteJobs(testQueryClient(), [asJob(root)])).toEqual([]);
    expect(standin.db.find('jobs', 'id', root.id)?.status).toBe(expected.status);
    expect(log.removes()).toHaveLength(expected.removes);
    expect(log.rowDeletes()).toHaveLength(expected.rowDeletes);
  });

  it('sends no row delete after a storage failure', async () => {
    const root = seedJob(standin, owner, { status: 'failed' });
    seedFile(standin, String(root.id), `${root.id}/input/u-a.txt`);
    standin.faults.failOn({ area: 'storage', method: 'DELETE' }, { status: 400, body: { statusCode: '500', error: 'internal', message: 'storage down' } });
    const log = watchLog();
    await expect(deleteJobs(testQueryClient(), [asJob(root)])).rejects.toMatchObject({ message: 'storage down' });
    expect(log.removes()).toHaveLength(1);
    expect(log.rowDeletes()).toEqual([]);
    expect(exists(root.id)).toBe(true);
  });
});

describe('deleteJobs removes a task', () => {
  it('removes 230 paths met twice in 3 requests without repeats, then the rows with everything below them', async () => {
    const root = seedJob(standin, owner, { status: 'succeeded' });
    const version = seedJob(standin, owner, { revision_of: root.id, revision_no: 1, revision_kind: 'manual', status: 'failed' });
    const other = seedJob(standin, owner, { status: 'succeeded' });
    const otherPath = `${other.id}/output/keep.txt`;
    seedFile(standin, String(other.id), otherPath, { kind: 'output' });
    // Rows name the outputs, and the output folder lists them again.
    const paths = Array.from({ length: 228 }, (_, i) => `${version.id}/output/${String(i).padStart(3, '0')}.txt`);
    for (const path of paths) seedFile(standin, String(version.id), path, { kind: 'output' });
    paths.push(`${root.id}/review/c1/pin.png`, `${version.id}/revision/u-q.json`);
    for (const path of paths.slice(-2)) standin.storage.put('job-artifacts', path, 'x');
    // A worker's row pointing at another job's object must not reach it.
    standin.seed('job_artifacts', { job_id: version.id, kind: 'output', name: 'stray', storage_path: otherPath });
    standin.seed('job_artifacts', { job_id: version.id, kind: 'output', name: 'climber', storage_path: `${version.id}/../${otherPath}` });
    standin.seed('job_events', { job_id: version.id, kind: 'log', message: 'hi' });
    standin.seed('job_questions', { job_id: root.id, round: 1, questions: [] });
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => undefined);

    const client = testQueryClient();
    client.setQueryData<JobListItem[]>(queryKeys.jobs(owner), [{ ...asJob(root), versions: [] }]);
    const log = watchLog();
    expect(await deleteJobs(client, [asJob(root)])).toEqual([asJob(root)]);

    const removes = log.removes();
    expect(removes.map((slice) => slice.length)).toEqual([100, 100, 30]);
    expect(new Set(removes.flat()).size).toBe(230);
    expect([...removes.flat()].sort()).toEqual([...paths].sort());
    expect(standin.storage.get('job-artifacts', otherPath)).toBeDefined();
    expect(warn).toHaveBeenCalledWith(expect.stringContaining('outside'), expect.objectContaining({ path: otherPath }));
    expect(warn).toHaveBeenCalledWith(expect.stringContaining('outside'), expect.objectContaining({ path: `${version.id}/../${otherPath}` }));
    expect(exists(root.id) || exists(version.id)).toBe(false);
    for (const table of ['job_artifacts', 'job_events', 'job_questions']) {
      expect(standin.db.rows(table).filter((row) => row.job_id === root.id || row.job_id === version.id)).toEqual([]);
    }
    expect(client.getQueryData(queryKeys.jobs(owner))).toEqual([]);
    expect(standin.misuses).toEqual([]);
  });

  it('reports the roots of a first slice when a later slice fails, and drops them from the caches', async () => {
    const drafts = Array.from({ length: 150 }, () => asJob(seedJob(standin, owner, { status: 'draft' })));
    const client = testQueryClient();
    client.setQueryData<JobListItem[]>(queryKeys.jobs(owner), drafts.map((job) => ({ ...job, versions: [] })));
    standin.faults.failOn({ area: 'rest', method: 'DELETE', path: 'jobs' }, { status: 500, body: { code: 'XX000', message: 'connection lost', details: null, hint: null } }, 2);
    const error = await deleteJobs(client, drafts).catch((caught: unknown) => caught);
    expect(error).toBeInstanceOf(JobsPartlyDeletedError);
    expect(error).toMatchObject({ message: 'connection lost', code: 'XX000' });
    const deleted = (error as InstanceType<typeof JobsPartlyDeletedError>).deleted;
    expect(deleted).toEqual(drafts.slice(0, 100));
    expect(deleted.every((job) => !exists(job.id))).toBe(true);
    expect(drafts.slice(100).every((job) => exists(job.id))).toBe(true);
    const cached = client.getQueryData<JobListItem[]>(queryKeys.jobs(owner))!;
    expect(cached.map((item) => item.id)).toEqual(drafts.slice(100).map((job) => job.id));
  });
});

describe('deleteVersion', () => {
  it.each([
    ['R0', null, 'failed', 'agent', false],
    ['a succeeded version', 1, 'succeeded', 'agent', false],
    ['a failed version', 2, 'failed', 'agent', true],
    ['a cancelled manual version', 3, 'cancelled', 'manual', true],
  ] as const)('%s', async (_name, number, status, kind, deletable) => {
    const root = seedJob(standin, owner, { status: 'succeeded' });
    const row = number === null ? root : seedJob(standin, owner, { revision_of: root.id, revision_no: number, revision_kind: kind, status });
    const id = String(row.id);
    const files = [`${id}/input/u-a.txt`, `${id}/output/report.md`, `${id}/output/deep/part.dxf`];
    seedFile(standin, id, files[0]!);
    seedFile(standin, id, files[1]!, { kind: 'output' });
    standin.storage.put('job-artifacts', files[2]!, 'listed only');
    const revisionFile = `${id}/revision/u-quote.json`;
    standin.storage.put('job-artifacts', revisionFile, '{}');
    const log = watchLog();

    if (!deletable) {
      await expect(deleteVersion(id)).rejects.toBeInstanceOf(VersionNotDeletableError);
      expect(log.storageCalls()).toEqual([]);
      expect(exists(id)).toBe(true);
      return;
    }
    await deleteVersion(id);
    expect(exists(id)).toBe(false);
    expect(exists(root.id)).toBe(true);
    expect(files.filter((path) => standin.storage.get('job-artifacts', path))).toEqual([]);
    // The program removes a manual version's revision folder itself; the backend takes whatever else lies in the folder with the row.
    expect(log.removes().flat().includes(revisionFile)).toBe(kind === 'manual');
    expect(standin.storage.get('job-artifacts', revisionFile)).toBeUndefined();
    expect(standin.db.rows('job_artifacts').filter((r) => r.job_id === id)).toEqual([]);
  });

  it.each([
    ['submitted by another window while its files go is cancelled, never left queued without them', 'draft', 'cancelled', false],
    ['queued before the delete began keeps its files and stays queued', 'queued', 'queued', true],
  ] as const)('a draft %s', async (_name, status, after, filesKept) => {
    const root = seedJob(standin, owner, { status: 'succeeded' });
    const version = seedJob(standin, owner, { revision_of: root.id, revision_no: 1, revision_kind: 'agent', status });
    const id = String(version.id);
    seedFile(standin, id, `${id}/input/u-a.txt`);
    standin.faults.before({ area: 'rest', method: 'DELETE', path: 'jobs' }, () => void standin.db.update('jobs', standin.db.find('jobs', 'id', id)!, { status: 'queued' }));
    await expect(deleteVersionOf(testQueryClient(), asJob(version))).rejects.toBeInstanceOf(VersionNotDeletableError);
    expect(standin.db.find('jobs', 'id', id)?.status).toBe(after);
    expect(standin.storage.get('job-artifacts', `${id}/input/u-a.txt`) !== undefined).toBe(filesKept);
  });

  it('refuses a version that another window deleted a moment before', async () => {
    const root = seedJob(standin, owner, { status: 'succeeded' });
    const version = seedJob(standin, owner, { revision_of: root.id, revision_no: 1, revision_kind: 'agent', status: 'failed' });
    standin.faults.before({ area: 'rest', method: 'DELETE', path: 'jobs' }, () => void standin.db.delete('jobs', standin.db.find('jobs', 'id', version.id)!));
    await expect(deleteVersion(String(version.id))).rejects.toBeInstanceOf(VersionNotDeletableError);
  });
});
