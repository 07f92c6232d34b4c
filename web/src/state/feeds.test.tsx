import { act, renderHook, waitFor } from '@testing-library/react';
import { useQuery } from '@tanstack/react-query';
import { afterAll, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { storeWrapper } from '../../tests/storeWrapper';
import type { AuthSession, JobEvent, JobListItem } from '../data/records';
import { standinBackend } from '../../tests/standinBackend';

vi.mock('../data/backendClient', async () => (await import('../../tests/standinBackend')).standinBackendModule());


const backend = await standinBackend();
const { backendClient, standin } = backend;
const { sessionAtom } = await import('./session');
const { useJobChannel, useUserChannel } = await import('./feeds');
const { queryKeys } = await import('../data/queryKeys');

let session: AuthSession;
const jobA = '00000000-0000-4000-8000-00000000000a';
const jobB = '00000000-0000-4000-8000-00000000000b';
const jobC = '00000000-0000-4000-8000-00000000000c';
const joined = () => standin.realtime.joinedTopics();

async function signIn() {
  const { data, error } = await backendClient.auth.signInWithPassword({ email: 'feeds@example.test', password: 'feeds-password' });
  if (error) throw error;
  session = data.session as unknown as AuthSession;
}

beforeAll(async () => {
  standin.createUser({ email: 'feeds@example.test', password: 'feeds-password' });
  await signIn();
  standin.seed('jobs', [
    { id: jobA, owner_id: session.user.id, title: 'A', created_at: '2026-01-01T00:00:01Z' },
    { id: jobB, owner_id: session.user.id, title: 'B', created_at: '2026-01-01T00:00:02Z' },
    { id: jobC, owner_id: session.user.id, title: 'C', created_at: '2026-01-01T00:00:03Z' },
  ]);
});
// Each test starts with the stored session the page would have (the test setup clears the storage).
beforeEach(signIn);
afterAll(() => backendClient.removeAllChannels());

/** The job's events as the job page reads them; `gate` holds the first answer back. */
function readEvents(jobId: string, gate?: Promise<void>) {
  let reads = 0;
  const queryFn = async () => {
    reads++;
    const { data, error } = await backendClient.from('job_events').select('*').eq('job_id', jobId).order('id');
    if (error) throw error;
    if (reads === 1 && gate) await gate;
    return data as JobEvent[];
  };
  return { queryFn, reads: () => reads };
}

describe('user channel', () => {
  it('opens with the owner filter, merges the user\'s jobs, and closes on sign-out', async () => {
    const { store, queryClient, wrapper } = storeWrapper();
    store.set(sessionAtom, session);
    queryClient.setQueryData(queryKeys.jobs(session.user.id), []);
    renderHook(() => useUserChannel(), { wrapper });
    const topic = `realtime:corvane:user:${session.user.id}`;
    await waitFor(() => expect(joined()).toContain(topic));
    const join = standin.calls('realtime', topic).find((entry) => entry.method === 'phx_join');
    expect((join?.body as { config: { postgres_changes: unknown[] } }).config.postgres_changes).toEqual([
      { event: '*', schema: 'public', table: 'jobs', filter: `owner_id=eq.${session.user.id}` },
      { event: '*', schema: 'public', table: 'workers' },
    ]);

    const [row] = standin.seed('jobs', { owner_id: session.user.id, title: 'Fresh' });
    await waitFor(() => expect(queryClient.getQueryData<JobListItem[]>(queryKeys.jobs(session.user.id))?.[0]?.id).toBe(row!.id));

    act(() => store.set(sessionAtom, null));
    await waitFor(() => expect(joined()).not.toContain(topic));
  });

  it('on joining, reads the lists and the entries on screen again and marks the other entries stale: no read per entry, none left in error', async () => {
    const { store, queryClient, wrapper } = storeWrapper();
    store.set(sessionAtom, session);
    const userId = session.user.id;
    // A long session: a read job list, and many job and task entries that merges alone put there
    // (no read of their own), with one job on screen.
    const list = renderHook(() => useQuery({ queryKey: queryKeys.jobs(userId), queryFn: async () => (await backendClient.from('jobs').select('*').eq('owner_id', userId)).data ?? [] }), { wrapper });
    await waitFor(() => expect(list.result.current.isSuccess).toBe(true));
    const merged = Array.from({ length: 40 }, (_, n) => `00000000-0000-4000-8000-${String(n).padStart(12, '0')}`);
    for (const id of merged) {
      queryClient.setQueryData(queryKeys.job(id), { id, owner_id: userId, title: id, status: 'succeeded', revision_of: null });
      queryClient.setQueryData(queryKeys.task(id), { task: { id, owner_id: userId }, versions: [] });
    }
    const shown = renderHook(() => useQuery({ queryKey: queryKeys.job(jobA), queryFn: async () => (await backendClient.from('jobs').select('*').eq('id', jobA).single()).data }), { wrapper });
    await waitFor(() => expect(shown.result.current.isSuccess).toBe(true));

    const before = standin.calls('rest', 'jobs').length;
    renderHook(() => useUserChannel(), { wrapper });
    await waitFor(() => expect(joined()).toContain(`realtime:corvane:user:${userId}`));
    // The list and the job on screen are read again.
    await waitFor(() => expect(standin.calls('rest', 'jobs').length).toBe(before + 2));
    await waitFor(() => expect(queryClient.isFetching()).toBe(0));
    const entries = merged.flatMap((id) => [queryKeys.job(id), queryKeys.task(id)]).map((key) => queryClient.getQueryState(key)!);
    expect(entries.filter((state) => state.status === 'error')).toEqual([]);
    expect(entries.every((state) => state.isInvalidated)).toBe(true);
    expect(standin.calls('rest', 'jobs').length).toBe(before + 2);
    act(() => store.set(sessionAtom, null));
    await waitFor(() => expect(joined()).not.toContain(`realtime:corvane:user:${userId}`));
  });
});

describe('after a reconnect', () => {
  // Rows written while the connection was down never come through the feed: each channel must
  // read what it keeps again once it is subscribed anew, not only on its first join.
  it.each([
    {
      channel: 'user',
      open: () => useUserChannel(),
      topic: () => `realtime:corvane:user:${session.user.id}`,
      key: () => queryKeys.jobs(session.user.id),
      read: async () => (await backendClient.from('jobs').select('*').eq('owner_id', session.user.id)).data ?? [],
      write: () => standin.seed('jobs', { owner_id: session.user.id, title: 'while down' })[0]!.id as string,
    },
    {
      channel: 'job',
      open: () => useJobChannel(jobC),
      topic: () => `realtime:corvane:job:${jobC}`,
      key: () => queryKeys.jobEvents(jobC),
      read: async () => (await backendClient.from('job_events').select('*').eq('job_id', jobC).order('id')).data ?? [],
      write: () => standin.seed('job_events', { job_id: jobC, kind: 'log', message: 'while down' })[0]!.id as string,
    },
  ])('the $channel channel reads what it keeps again', async ({ open, topic, key, read, write }) => {
    const { store, queryClient, wrapper } = storeWrapper();
    store.set(sessionAtom, session);
    const list = renderHook(() => useQuery({ queryKey: key(), queryFn: read }), { wrapper });
    await waitFor(() => expect(list.result.current.isSuccess).toBe(true));
    const channel = renderHook(open, { wrapper });
    await waitFor(() => expect(joined()).toContain(topic()));
    await waitFor(() => expect(queryClient.isFetching()).toBe(0));

    const rejoins = () => standin.calls('realtime', topic()).filter((entry) => entry.method === 'phx_join').length;
    const joins = rejoins();
    standin.realtime.dropConnections();
    const id = write();
    await waitFor(() => expect(rejoins()).toBeGreaterThan(joins));
    await waitFor(() => expect(queryClient.getQueryData<{ id: unknown }[]>(key())?.map((row) => String(row.id))).toContain(String(id)));
    channel.unmount();
    await waitFor(() => expect(joined()).not.toContain(topic()));
  });
});

describe('job channel', () => {
  it('follows the job id', async () => {
    const { wrapper } = storeWrapper();
    const { rerender, unmount } = renderHook(({ id }) => useJobChannel(id), { wrapper, initialProps: { id: jobA } });
    await waitFor(() => expect(joined()).toContain(`realtime:corvane:job:${jobA}`));
    rerender({ id: jobB });
    await waitFor(() => expect(joined()).toEqual([`realtime:corvane:job:${jobB}`]));
    unmount();
    await waitFor(() => expect(joined()).toEqual([]));
  });

  it('shows an event written while the first read is in flight, without a refetch by hand', async () => {
    const { queryClient, wrapper } = storeWrapper();
    renderHook(() => useJobChannel(jobA), { wrapper });
    await waitFor(() => expect(joined()).toContain(`realtime:corvane:job:${jobA}`));
    let release!: () => void;
    const gate = new Promise<void>((resolve) => (release = resolve));
    const events = readEvents(jobA, gate);
    const readsBefore = standin.calls('rest', 'job_events').length;
    renderHook(() => useQuery({ queryKey: queryKeys.jobEvents(jobA), queryFn: events.queryFn }), { wrapper });
    // The first read has had the backend's answer but is still in flight when the event comes.
    await waitFor(() => expect(standin.calls('rest', 'job_events').length).toBe(readsBefore + 1));
    standin.seed('job_events', { job_id: jobA, kind: 'log', message: 'during the read' });
    await waitFor(() => expect(events.reads()).toBe(2));
    release();
    await waitFor(() => expect(queryClient.getQueryData<JobEvent[]>(queryKeys.jobEvents(jobA))?.map((e) => e.message)).toEqual(['during the read']));
  });

  it('shows a file written between the first read and the subscription', async () => {
    const { queryClient, wrapper } = storeWrapper();
    const key = queryKeys.jobArtifacts(jobB);
    const read = async () => (await backendClient.from('job_artifacts').select('*').eq('job_id', jobB).order('created_at').order('id')).data ?? [];
    const list = renderHook(() => useQuery({ queryKey: key, queryFn: read }), { wrapper });
    await waitFor(() => expect(list.result.current.data).toEqual([]));
    standin.seed('job_artifacts', { job_id: jobB, kind: 'output', name: 'early.txt', storage_path: `${jobB}/output/early.txt` });
    renderHook(() => useJobChannel(jobB), { wrapper });
    await waitFor(() => expect(queryClient.getQueryData<{ name: string }[]>(key)?.map((a) => a.name)).toEqual(['early.txt']));
  });
});
