import { QueryClient, QueryObserver, type QueryKey } from '@tanstack/react-query';
import { describe, expect, it } from 'vitest';
import { onUserJobChange, type RowChange } from '../state/jobFeedChanges';
import { applyJobArtifact, applyJobEvent, applyJobQuestion, applyJobRow, removeJobRow } from './cacheMerges';
import { queryKeys } from './queryKeys';
import type { Job, JobArtifact, JobEvent, JobListItem, JobQuestion, Task } from './records';
import { jobRow } from '../../tests/jobFixtures';

const OWNER = 'u1';
const T1 = '2026-01-01T00:01:00Z';
const T2 = '2026-01-01T00:02:00Z';
const T3 = '2026-01-01T00:03:00Z';

const job = (id: string, fields: Partial<Job> = {}): Job =>
  jobRow(id, { owner_id: OWNER, title: id, status: 'running', last_revision_no: 0, created_at: T1, updated_at: T2, ...fields });
const version = (id: string, no: number, fields: Partial<Job> = {}) =>
  job(id, { revision_of: 'root', revision_no: no, revision_kind: 'agent', base_job_id: 'root', ...fields });
const listItem = (root: Job, versions: Job[] = []): JobListItem => ({
  ...root,
  versions: versions.map(({ id, revision_of, revision_no, revision_kind, status, waiting_until, error, base_job_id, created_at, finished_at, updated_at }) => ({
    id,
    revision_of,
    revision_no,
    revision_kind,
    status,
    waiting_until,
    error,
    base_job_id,
    created_at,
    finished_at,
    updated_at,
  })),
});
const event = (id: number): JobEvent => ({ id, job_id: 'root', kind: 'log', message: `e${id}`, payload: null, created_at: T1 });
const round = (id: string, no: number, status = 'open'): JobQuestion => ({ id, job_id: 'root', round: no, status, expires_at: T3, questions: [], answers: null });
const artifact = (id: string): JobArtifact => ({ id, job_id: 'root', kind: 'output', name: `${id}.txt`, storage_path: `root/output/${id}.txt`, mime_type: null, size_bytes: 1, created_at: T1 });

function cacheWith(entries: [QueryKey, unknown][]): QueryClient {
  const client = new QueryClient({ defaultOptions: { queries: { retry: false, staleTime: Infinity } } });
  for (const [key, data] of entries) client.setQueryData(key, data);
  return client;
}

const root = job('root');
const r1 = version('r1', 1);
const r2 = version('r2', 2);
const listKey = queryKeys.jobs(OWNER);
const taskKey = queryKeys.task('root');
const ids = (list: { id: unknown }[] | undefined) => list?.map((item) => item.id);
const isInvalid = (client: QueryClient, key: QueryKey) => client.getQueryState(key)?.isInvalidated;

describe('cache merges', () => {
  it('an update older than the cached job keeps the job, the list and the task as they were', () => {
    const list = [listItem(root)];
    const task: Task = { task: root, versions: [] };
    const client = cacheWith([[queryKeys.job('root'), root], [listKey, list], [taskKey, task]]);
    applyJobRow(client, job('root', { title: 'stale', updated_at: T1 }));
    expect(client.getQueryData(queryKeys.job('root'))).toBe(root);
    expect(client.getQueryData(listKey)).toBe(list);
    expect(client.getQueryData(taskKey)).toBe(task);
  });

  it.each([
    ['an insert of an unknown root goes first in the list', true, ['new', 'root'], false],
    ['an update of an unknown root reads the list again', false, ['root'], true],
  ])('%s', (_name, inserted, expected, invalidated) => {
    const client = cacheWith([[listKey, [listItem(root)]]]);
    applyJobRow(client, job('new', { updated_at: T3 }), { inserted });
    expect(ids(client.getQueryData<JobListItem[]>(listKey))).toEqual(expected);
    expect(isInvalid(client, listKey)).toBe(invalidated);
  });

  it('a version nests into its root in the list (version columns only) and in the task (full row), sorted by number', () => {
    const client = cacheWith([
      [listKey, [listItem(root, [r2])]],
      [taskKey, { task: root, versions: [r2] }],
    ]);
    applyJobRow(client, r1, { inserted: true });
    const [item] = client.getQueryData<JobListItem[]>(listKey)!;
    expect(ids(item!.versions)).toEqual(['r1', 'r2']);
    expect(item!.versions[0]).not.toHaveProperty('title');
    const task = client.getQueryData<Task>(taskKey)!;
    expect(ids(task.versions)).toEqual(['r1', 'r2']);
    expect(task.versions[0]).toHaveProperty('title', 'r1');
  });

  it('a version of a root the list lacks changes nothing in the list; a task held as absent stays absent', () => {
    const list = [listItem(job('other'))];
    const client = cacheWith([[listKey, list], [taskKey, null]]);
    applyJobRow(client, r1, { inserted: true });
    expect(client.getQueryData(listKey)).toBe(list);
    expect(client.getQueryData(taskKey)).toBeNull();
  });

  it('a delete leaves no trace of the job in its entries, the list or any task', () => {
    const otherTaskKey = queryKeys.task('elsewhere');
    const client = cacheWith([
      [queryKeys.job('r1'), r1],
      [queryKeys.task('r1'), null],
      [listKey, [listItem(root, [r1, r2])]],
      [taskKey, { task: root, versions: [r1, r2] }],
      [otherTaskKey, { task: job('elsewhere'), versions: [] }],
    ]);
    const untouched = client.getQueryData(otherTaskKey);
    removeJobRow(client, { id: 'r1', owner_id: OWNER });
    expect(client.getQueryState(queryKeys.job('r1'))).toBeUndefined();
    expect(client.getQueryState(queryKeys.task('r1'))).toBeUndefined();
    expect(ids(client.getQueryData<JobListItem[]>(listKey)![0]!.versions)).toEqual(['r2']);
    expect(ids(client.getQueryData<Task>(taskKey)!.versions)).toEqual(['r2']);
    expect(client.getQueryData(otherTaskKey)).toBe(untouched);
  });

  it('keeps events in id order without doubles', () => {
    const client = cacheWith([[queryKeys.jobEvents('root'), [event(8), event(9)]]]);
    applyJobEvent(client, event(7));
    applyJobEvent(client, event(10));
    applyJobEvent(client, event(8));
    expect(ids(client.getQueryData(queryKeys.jobEvents('root')))).toEqual([7, 8, 9, 10]);
  });

  it('replaces a question round and keeps the rounds in order', () => {
    const client = cacheWith([[queryKeys.jobQuestions('root'), [round('q1', 1), round('q2', 2)]]]);
    applyJobQuestion(client, round('q1', 1, 'answered'));
    applyJobQuestion(client, round('q0', 0));
    const rounds = client.getQueryData<JobQuestion[]>(queryKeys.jobQuestions('root'))!;
    expect(rounds.map((r) => [r.id, r.status])).toEqual([
      ['q0', 'open'],
      ['q1', 'answered'],
      ['q2', 'open'],
    ]);
  });

  it('appends a new file row once', () => {
    const client = cacheWith([[queryKeys.jobArtifacts('root'), [artifact('a')]]]);
    applyJobArtifact(client, artifact('b'));
    applyJobArtifact(client, artifact('a'));
    expect(ids(client.getQueryData(queryKeys.jobArtifacts('root')))).toEqual(['a', 'b']);
  });

  it.each([
    ['succeeded', true],
    ['failed', true],
    ['running', false],
  ] as const)('a job change with status %s refreshes the suggestions: %s', (status, refreshed) => {
    const client = cacheWith([[queryKeys.suggestions, []]]);
    const change: RowChange<Job> = { eventType: 'UPDATE', new: job('root', { status }), old: {} };
    onUserJobChange(client, OWNER, change);
    expect(isInvalid(client, queryKeys.suggestions)).toBe(refreshed);
  });

  it('a merge into entries marked stale (changes may have been missed) leaves them stale, so the next screen reads them', () => {
    const client = cacheWith([
      [queryKeys.job('root'), root],
      [listKey, [listItem(root)]],
      [taskKey, { task: root, versions: [] }],
      [queryKeys.jobEvents('root'), [event(1)]],
    ]);
    const keys = [queryKeys.job('root'), listKey, taskKey, queryKeys.jobEvents('root')];
    for (const key of keys) void client.invalidateQueries({ queryKey: key, exact: true });
    applyJobRow(client, job('root', { title: 'merged', updated_at: T3 }));
    applyJobRow(client, r1, { inserted: true });
    applyJobEvent(client, event(2));
    expect(client.getQueryData<JobListItem[]>(listKey)![0]!.title).toBe('merged');
    expect(keys.map((key) => isInvalid(client, key))).toEqual([true, true, true, true]);
    // A fresh entry stays fresh.
    const fresh = cacheWith([[listKey, [listItem(root)]]]);
    applyJobRow(fresh, job('root', { title: 'merged', updated_at: T3 }));
    expect(isInvalid(fresh, listKey)).toBe(false);
  });

  it('a delete change without the old row id changes nothing', () => {
    const list = [listItem(root)];
    const client = cacheWith([[listKey, list]]);
    onUserJobChange(client, OWNER, { eventType: 'DELETE', new: {}, old: {} });
    expect(client.getQueryData(listKey)).toBe(list);
  });
});

describe('a change that arrives while its list is being read', () => {
  function deferred<T>() {
    let resolve!: (value: T) => void;
    const promise = new Promise<T>((r) => (resolve = r));
    return { promise, resolve };
  }

  it.each([
    ['events', queryKeys.jobEvents('root'), () => applyJobEvent, event(1)],
    ['files', queryKeys.jobArtifacts('root'), () => applyJobArtifact, artifact('a')],
    ['question rounds', queryKeys.jobQuestions('root'), () => applyJobQuestion, round('q1', 1)],
  ] as const)('restarts the first read of the %s so the row is not lost', async (_name, key, merge, row) => {
    const client = cacheWith([]);
    const firstAnswer = deferred<unknown[]>();
    let reads = 0;
    const observer = new QueryObserver(client, {
      queryKey: key,
      queryFn: () => (++reads === 1 ? firstAnswer.promise : Promise.resolve([row])),
    });
    const stop = observer.subscribe(() => undefined);
    (merge() as (client: QueryClient, row: never) => void)(client, row as never);
    // The first read answers what it saw before the change.
    firstAnswer.resolve([]);
    await expect.poll(() => client.getQueryData(key)).toEqual([row]);
    expect(reads).toBe(2);
    stop();
  });

  it('restarts a read of the job list in flight when a job changes', async () => {
    const client = cacheWith([]);
    const firstAnswer = deferred<JobListItem[]>();
    let reads = 0;
    const observer = new QueryObserver(client, {
      queryKey: listKey,
      queryFn: () => (++reads === 1 ? firstAnswer.promise : Promise.resolve([listItem(root)])),
    });
    const stop = observer.subscribe(() => undefined);
    applyJobRow(client, root, { inserted: true });
    firstAnswer.resolve([]);
    await expect.poll(() => ids(client.getQueryData(listKey))).toEqual(['root']);
    stop();
  });
});
