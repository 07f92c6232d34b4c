import { QueryClient, QueryObserver } from '@tanstack/react-query';
import { createStore } from 'jotai';
import { queryClientAtom } from 'jotai-tanstack-query';
import { afterAll, describe, expect, test, vi } from 'vitest';
import type { Standin } from '../../standin/server';
import { queryKeys } from '../data/queryKeys';
import type { AuthSession, Worker } from '../data/records';
import { sessionAtom } from '../state/session';
import { applyWorkerRow } from '../data/workerCache';
import { workerAccountsAtom, workersAtom, workersByIdAtom } from './workersAtoms';

vi.mock('../data/backendClient', async () => (await import('../../tests/standinBackend')).standinBackendModule());
const { backendClient, standin } = (await import('../data/backendClient')) as unknown as typeof import('../data/backendClient') & { standin: Standin };

const user = standin.createUser({ email: 'workers@example.test', password: 'workers-password' });
const { data: signedIn, error } = await backendClient.auth.signInWithPassword({ email: user.email, password: 'workers-password' });
if (error) throw error;
const [first] = standin.seed('workers', [
  { name: 'zeta', owner_id: user.id, engines: ['codex'] },
  { name: 'alpha', owner_id: user.id, engines: ['codex'] },
]);
standin.seed('worker_accounts', { worker_id: first!.id, engine: 'codex', email: 'a@example.test' });
afterAll(() => standin.close());

function storeWith(client = new QueryClient()) {
  const store = createStore();
  store.set(queryClientAtom, client);
  return { store, client };
}

describe('workersAtom and workerAccountsAtom', () => {
  test('read nothing while signed out, then the visible workers by name and the accounts by worker and engine', async () => {
    const { store } = storeWith();
    const unsubscribe = [store.sub(workersAtom, () => {}), store.sub(workerAccountsAtom, () => {})];
    expect(store.get(workersAtom).fetchStatus).toBe('idle');
    expect(standin.calls('rest', 'workers')).toHaveLength(0);

    store.set(sessionAtom, signedIn.session as unknown as AuthSession);
    await vi.waitFor(() => expect(store.get(workersAtom).data?.map((w) => w.name)).toEqual(['alpha', 'zeta']));
    const zeta = store.get(workersAtom).data![1]!;
    expect(store.get(workersByIdAtom).get(zeta.id)?.name).toBe('zeta');
    await vi.waitFor(() => expect(store.get(workerAccountsAtom).data?.[`${zeta.id}:codex`]?.email).toBe('a@example.test'));
    unsubscribe.forEach((stop) => stop());
  });
});

const worker = (id: string, name: string): Worker => ({
  id,
  name,
  owner_id: 'u1',
  owner_name: '',
  status: 'idle',
  last_heartbeat_at: null,
  engines: [],
  engine_status: {},
  capabilities: {},
  current_job_id: null,
  version: null,
});

describe('applyWorkerRow', () => {
  test('replaces a known worker in place and adds an unknown one in name order', () => {
    const client = new QueryClient();
    client.setQueryData(queryKeys.workers, [worker('1', 'beta'), worker('2', 'delta')]);
    applyWorkerRow(client, { ...worker('2', 'delta'), status: 'busy' });
    applyWorkerRow(client, worker('3', 'Charlie'));
    expect(client.getQueryData<Worker[]>(queryKeys.workers)?.map((w) => [w.name, w.status])).toEqual([
      ['beta', 'idle'],
      ['Charlie', 'idle'],
      ['delta', 'busy'],
    ]);
  });

  test('without a cached list nothing is cached', () => {
    const client = new QueryClient();
    applyWorkerRow(client, worker('1', 'beta'));
    expect(client.getQueryData(queryKeys.workers)).toBeUndefined();
  });

  test('a read in flight when the change arrives is read again, so its older answer does not stay', async () => {
    const client = new QueryClient();
    client.setQueryData(queryKeys.workers, [worker('1', 'beta')]);
    const answers = [[worker('1', 'beta')], [{ ...worker('1', 'beta'), status: 'busy' as const }]];
    let release: () => void = () => {};
    let reads = 0;
    const observer = new QueryObserver(client, {
      queryKey: queryKeys.workers,
      queryFn: ({ signal }) => {
        const answer = answers[reads++]!;
        if (reads > 1) return Promise.resolve(answer);
        return new Promise<Worker[]>((resolve, reject) => {
          release = () => resolve(answer);
          signal.addEventListener('abort', () => reject(signal.reason));
        });
      },
    });
    const stop = observer.subscribe(() => {});
    await vi.waitFor(() => expect(reads).toBe(1));
    applyWorkerRow(client, { ...worker('1', 'beta'), status: 'busy' });
    release();
    await vi.waitFor(() => expect(reads).toBe(2));
    await vi.waitFor(() => expect(client.getQueryData<Worker[]>(queryKeys.workers)?.[0]?.status).toBe('busy'));
    stop();
  });
});
