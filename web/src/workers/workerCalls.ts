// The backend procedures and row reads through which the page asks a worker to register, sign
// an engine in or change its key. Each throws the backend's error unchanged.
import { backendClient } from '../data/backendClient';
import type { EngineAuthAction, WorkerAuthRequest, WorkerLogin, WorkerRegistration } from '../data/records';
import type { SealedKey } from './keySealing';

async function call<T>(name: string, args: Record<string, unknown>): Promise<T> {
  const { data, error } = await backendClient.rpc(name, args);
  if (error) throw error;
  return data as T;
}

/** A one-time registration code; an empty name leaves the naming to the worker. */
export async function createWorkerRegistration(name: string): Promise<WorkerRegistration> {
  const rows = await call<WorkerRegistration[]>('create_worker_registration', { p_name: name || null });
  const first = rows?.[0];
  if (!first) throw new Error('create_worker_registration returned no registration');
  return first;
}

export async function removeWorker(workerId: string): Promise<void> {
  await call('remove_worker', { p_worker: workerId });
}

/** Starts an engine sign-in on the worker; answers the sign-in's id. */
export function requestWorkerLogin(workerId: string, engine: string): Promise<string> {
  return call<string>('request_worker_login', { p_worker: workerId, p_engine: engine });
}

export async function fetchWorkerLogin(loginId: string): Promise<WorkerLogin | null> {
  const { data, error } = await backendClient.from('worker_logins').select('*').eq('id', loginId).maybeSingle();
  if (error) throw error;
  return data as WorkerLogin | null;
}

/** Passes what the user pasted (a code from the sign-in page) to the running sign-in. */
export async function sendWorkerLoginInput(loginId: string, input: string): Promise<void> {
  await call('send_worker_login_input', { p_login: loginId, p_input: input });
}

export async function cancelWorkerLogin(loginId: string): Promise<void> {
  await call('cancel_worker_login', { p_login: loginId });
}

/** Asks the worker to change an engine's key or what it runs on; answers the request's id. */
export function requestEngineAuth(workerId: string, engine: string, action: EngineAuthAction, sealed: SealedKey | null = null): Promise<string> {
  return call<string>('request_engine_auth', { p_worker: workerId, p_engine: engine, p_action: action, p_sealed: sealed });
}

const AUTH_REQUEST_COLUMNS = 'id, worker_id, engine, action, status, error, created_at, expires_at';

export async function fetchEngineAuthRequest(requestId: string): Promise<WorkerAuthRequest | null> {
  const { data, error } = await backendClient.from('worker_auth_requests').select(AUTH_REQUEST_COLUMNS).eq('id', requestId).maybeSingle();
  if (error) throw error;
  return data as WorkerAuthRequest | null;
}

export async function cancelEngineAuthRequest(requestId: string): Promise<void> {
  await call('cancel_engine_auth_request', { p_id: requestId });
}
