// For the jobs tests: the app's backend module pointed at a stand-in (mock it first, as
// tests/standinBackend.ts says), a signed-in user, and rows as the backend would hold them.
import { QueryClient } from '@tanstack/react-query';
import type { Standin } from '../standin/server';
import type { Row } from '../standin/db';
import { standinBackend, type StandinBackend } from './standinBackend';

export type JobsBackend = StandinBackend;
export const jobsBackend = standinBackend;

let users = 0;

/** Makes a user and signs the app's client in as that user; answers the user's id. */
export async function signInUser({ backendClient, standin }: JobsBackend): Promise<string> {
  const email = `jobs${++users}@example.test`;
  const { id } = standin.createUser({ email, password: 'jobs-password' });
  const { error } = await backendClient.auth.signInWithPassword({ email, password: 'jobs-password' });
  if (error) throw error;
  return id;
}

export function testQueryClient(): QueryClient {
  return new QueryClient({ defaultOptions: { queries: { retry: false } } });
}

let ids = 0;
/** A fresh id that sorts after the ones made before it. */
export function nextId(): string {
  return `00000000-0000-4000-8000-${String(++ids).padStart(12, '0')}`;
}

/** Seeds a job row of the owner; a version when `revision_of` is given. */
export function seedJob(standin: Standin, owner: string, fields: Row = {}): Row {
  return standin.seed('jobs', { id: nextId(), owner_id: owner, title: 'Job', ...fields })[0]!;
}

/** Seeds a stored file with its row. */
export function seedFile(standin: Standin, jobId: string, path: string, fields: Row = {}, bytes = `bytes of ${path}`): Row {
  standin.storage.put('job-artifacts', path, bytes);
  return standin.seed('job_artifacts', { job_id: jobId, kind: 'input', name: path.split('/').pop(), storage_path: path, size_bytes: bytes.length, ...fields })[0]!;
}
