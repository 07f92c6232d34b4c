// The visible workers and their engine accounts, read while a user is signed in. Both are
// refetched every minute (the cache's defaults for their keys); between refetches the user's
// change feed merges changed workers with `applyWorkerRow`.
import { atom } from 'jotai';
import { atomWithQuery } from 'jotai-tanstack-query';
import { backendClient } from '../data/backendClient';
import { queryKeys } from '../data/queryKeys';
import type { Worker, WorkerAccount } from '../data/records';
import { userIdAtom } from '../state/session';
import { accountKey } from './workerModel';

export async function fetchWorkers(): Promise<Worker[]> {
  const { data, error } = await backendClient.from('workers').select('*').order('name');
  if (error) throw error;
  return data as Worker[];
}

/** Every engine account, keyed by `accountKey` (worker id, engine). */
export async function fetchWorkerAccounts(): Promise<Record<string, WorkerAccount>> {
  const { data, error } = await backendClient.from('worker_accounts').select('*');
  if (error) throw error;
  return Object.fromEntries((data as WorkerAccount[]).map((row) => [accountKey(row.worker_id, row.engine), row]));
}

export const workersAtom = atomWithQuery((get) => ({
  queryKey: queryKeys.workers,
  queryFn: fetchWorkers,
  enabled: get(userIdAtom) !== undefined,
}));

export const workerAccountsAtom = atomWithQuery((get) => ({
  queryKey: queryKeys.workerAccounts,
  queryFn: fetchWorkerAccounts,
  enabled: get(userIdAtom) !== undefined,
}));

/** Worker id → worker, from the cached list (empty until it has loaded). */
export const workersByIdAtom = atom((get) => new Map((get(workersAtom).data ?? []).map((worker) => [worker.id, worker])));
