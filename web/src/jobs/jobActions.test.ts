// What the job and version mutations leave in the caches.
import { createStore } from 'jotai';
import { queryClientAtom } from 'jotai-tanstack-query';
import { beforeAll, describe, expect, it, vi } from 'vitest';
import { jobsBackend, seedFile, seedJob, signInUser, testQueryClient } from '../../tests/jobsBackend';
import type { Job, JobListItem, Task } from '../data/records';

vi.mock('../data/backendClient', async () => (await import('../../tests/standinBackend')).standinBackendModule());

const backend = await jobsBackend();
const { standin } = backend;
const { submitJobAtom, cancelJobAtom, DraftWithoutInputsError } = await import('./jobActions');
const { setCurrentVersionAtom, deleteVersionAtom, VersionNotDeletableError } = await import('./taskService');
const { queryKeys } = await import('../data/queryKeys');

let owner: string;
beforeAll(async () => {
  owner = await signInUser(backend);
});

function caches() {
  const client = testQueryClient();
  const store = createStore();
  store.set(queryClientAtom, client);
  return { client, store };
}

describe('submit and cancel', () => {
  it('merge the returned row into the job and the job list', async () => {
    const { client, store } = caches();
    const draft = seedJob(standin, owner, { status: 'draft' }) as unknown as Job;
    client.setQueryData<JobListItem[]>(queryKeys.jobs(owner), [{ ...draft, versions: [] }]);
    await store.get(submitJobAtom).mutateAsync(draft);
    expect(client.getQueryData<JobListItem[]>(queryKeys.jobs(owner))![0]!.status).toBe('queued');
    await store.get(cancelJobAtom).mutateAsync(draft.id);
    expect(client.getQueryData<Job>(queryKeys.job(draft.id))!.status).toBe('cancelled');
    expect(client.getQueryData<JobListItem[]>(queryKeys.jobs(owner))![0]!.status).toBe('cancelled');
  });

  // The new-job page never queues an agent's job without inputs; a draft left by a failed creation has none.
  it('an agent\'s draft without inputs is refused before it reaches the queue; with one it goes', async () => {
    const { store } = caches();
    const draft = seedJob(standin, owner, { status: 'draft', builtin_agent: 'tavelo' }) as unknown as Job;
    const submits = standin.calls('rest', 'rpc/submit_job').length;
    await expect(store.get(submitJobAtom).mutateAsync(draft)).rejects.toBeInstanceOf(DraftWithoutInputsError);
    expect(standin.calls('rest', 'rpc/submit_job')).toHaveLength(submits);
    expect(standin.db.find('jobs', 'id', draft.id)!.status).toBe('draft');
    seedFile(standin, draft.id, `${draft.id}/input/u-a.dxf`, { name: 'a.dxf' });
    expect((await store.get(submitJobAtom).mutateAsync(draft)).status).toBe('queued');
    const custom = seedJob(standin, owner, { status: 'draft' }) as unknown as Job;
    expect((await store.get(submitJobAtom).mutateAsync(custom)).status).toBe('queued');
  });
});

describe('versions', () => {
  it('making a version current updates the cached task', async () => {
    const { client, store } = caches();
    const root = seedJob(standin, owner, { status: 'succeeded' }) as unknown as Job;
    const r1 = seedJob(standin, owner, { revision_of: root.id, revision_no: 1, status: 'succeeded' }) as unknown as Job;
    client.setQueryData<Task>(queryKeys.task(root.id), { task: root, versions: [r1] });
    await store.get(setCurrentVersionAtom).mutateAsync({ taskId: root.id, versionId: r1.id });
    expect(client.getQueryData<Task>(queryKeys.task(root.id))!.task.current_version_id).toBe(r1.id);
  });

  it('a refused deletion reads the task and the job list again; a done one drops the version', async () => {
    const { client, store } = caches();
    const root = seedJob(standin, owner, { status: 'succeeded' }) as unknown as Job;
    const kept = seedJob(standin, owner, { revision_of: root.id, revision_no: 1, status: 'succeeded' }) as unknown as Job;
    const failed = seedJob(standin, owner, { revision_of: root.id, revision_no: 2, status: 'failed' }) as unknown as Job;
    client.setQueryData<Task>(queryKeys.task(root.id), { task: root, versions: [kept, failed] });
    client.setQueryData<JobListItem[]>(queryKeys.jobs(owner), []);
    await expect(store.get(deleteVersionAtom).mutateAsync(kept)).rejects.toBeInstanceOf(VersionNotDeletableError);
    expect(client.getQueryState(queryKeys.task(root.id))!.isInvalidated).toBe(true);
    expect(client.getQueryState(queryKeys.jobs(owner))!.isInvalidated).toBe(true);
    await store.get(deleteVersionAtom).mutateAsync(failed);
    expect(client.getQueryData<Task>(queryKeys.task(root.id))!.versions.map((v) => v.id)).toEqual([kept.id]);
  });
});
