// Reads of tasks and job lists whose versions cross the 1,000-row page boundary with tied numbers.
import { beforeAll, describe, expect, it, vi } from 'vitest';
import { jobsBackend, nextId, seedJob, signInUser } from '../../tests/jobsBackend';

vi.mock('../data/backendClient', async () => (await import('../../tests/standinBackend')).standinBackendModule());

const backend = await jobsBackend();
const { standin } = backend;
const { fetchTask } = await import('./taskService');
const { fetchJobList } = await import('./jobQueries');
const { VERSION_COLUMNS } = await import('../data/jobModel');

let owner: string;
let rootId: string;
let versionIds: string[];

beforeAll(async () => {
  owner = await signInUser(backend);
  rootId = seedJob(standin, owner, { title: 'Tied' }).id as string;
  // Every number is held twice, and the pair 500 straddles rows 999 and 1000.
  versionIds = Array.from({ length: 1001 }, (_, i) => {
    const id = nextId();
    standin.seed('jobs', { id, owner_id: owner, revision_of: rootId, revision_no: Math.floor((i + 1) / 2), revision_kind: 'agent', status: 'failed' });
    return id;
  });
  seedJob(standin, owner, { title: 'Other' });
});

describe('a task of 1,001 versions with tied revision numbers', () => {
  it('useTask\'s read lists every version once, by ascending number', async () => {
    const task = await fetchTask(rootId);
    expect(task?.task.id).toBe(rootId);
    const ids = task!.versions.map((v) => v.id);
    expect(new Set(ids).size).toBe(1001);
    expect([...ids].sort()).toEqual([...versionIds].sort());
    const numbers = task!.versions.map((v) => v.revision_no!);
    expect(numbers).toEqual([...numbers].sort((a, b) => a - b));
    expect(standin.misuses).toEqual([]);
  });

  it('the job list nests every version once under its root', async () => {
    const list = await fetchJobList(owner);
    expect(list.map((item) => item.title)).toEqual(['Other', 'Tied']);
    const tied = list.find((item) => item.id === rootId)!;
    expect(new Set(tied.versions.map((v) => v.id)).size).toBe(1001);
    expect(standin.misuses).toEqual([]);
  });

  it('a version\'s id gives no task', async () => {
    expect(await fetchTask(versionIds[0]!)).toBeNull();
  });
});

it('a job list of more than 100 roots reads their versions in slices of 100 and nests them alike', async () => {
  const other = await signInUser(backend);
  const roots = Array.from({ length: 120 }, (_, i) => seedJob(standin, other, { title: `T${i}`, created_at: new Date(Date.UTC(2026, 0, 1, 0, 0, i)).toISOString() }));
  for (const root of [roots[0]!, roots[119]!]) {
    seedJob(standin, other, { revision_of: root.id, revision_no: 2, status: 'queued' });
    seedJob(standin, other, { revision_of: root.id, revision_no: 1, status: 'succeeded' });
  }
  const before = standin.calls('rest', 'jobs').length;
  const list = await fetchJobList(other);
  const reads = standin.calls('rest', 'jobs').slice(before);
  expect(reads.filter((e) => e.query.get('revision_of')?.startsWith('in.'))).toHaveLength(2);
  expect(list.map((item) => item.title)).toEqual(roots.map((root) => root.title).reverse());
  for (const item of [list[0]!, list[119]!]) expect(item.versions.map((v) => [v.revision_no, v.status])).toEqual([[1, 'succeeded'], [2, 'queued']]);
  expect(list.filter((item) => item.versions.length > 0)).toHaveLength(2);
  expect(Object.keys(list[0]!.versions[0]!).sort()).toEqual([...VERSION_COLUMNS].sort());
});
