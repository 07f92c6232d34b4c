// Creating a job with its inputs, and running a task again as a new job. A failure keeps what
// was made: the draft row and the files stored so far.
import type { QueryClient } from '@tanstack/react-query';
import { atomWithMutation, queryClientAtom } from 'jotai-tanstack-query';
import { backendClient } from '../data/backendClient';
import { applyJobRow } from '../data/cacheMerges';
import { isReservedInput } from '../data/jobModel';
import { mutationKeys } from '../data/mutationKeys';
import { queryKeys } from '../data/queryKeys';
import type { Job, JobArtifact, JobOptions, JsonObject } from '../data/records';
import { ARTIFACTS_BUCKET } from '../data/storage';
import { fetchJobRow } from './jobQueries';
import { callJobProcedure } from './jobActions';
import { fetchAllPages } from './paging';
import { copyArtifactsAsInputs, inputPath, insertInputRow } from './storedFiles';

/** A file the user picked, to be uploaded as an input. */
export interface LocalFile {
  name: string;
  /** The media type; empty when unknown. */
  type: string;
  size: number;
  bytes: Uint8Array;
}

export interface NewJobRequest {
  title: string;
  instructions: string;
  engine: string | null;
  targetWorkerId: string | null;
  builtinAgent: string | null;
  options?: JobOptions;
  priority: -1 | 0 | 1;
  metadata?: JsonObject & { rerun_of?: string };
  files: readonly LocalFile[];
  copyInputs?: readonly JobArtifact[];
  submit: boolean;
  /** Hears a file's name right before that file is uploaded. */
  onProgress?: (name: string) => void;
}

/**
 * A creation that failed after its draft was made: the draft stays, without all of its inputs,
 * or with all of them and a submission that was not confirmed (it may have reached the backend).
 */
export class DraftLeftError extends Error {
  constructor(
    readonly draft: Job,
    readonly cause: unknown,
    readonly inputsStored = false,
  ) {
    super(`The draft ${draft.id} was made, but ${inputsStored ? 'its submission was not confirmed' : 'not all of its inputs were stored'}`);
    this.name = 'DraftLeftError';
  }
}

/** Submits a draft whose inputs are all stored; a failure names the draft. */
async function submitMade(client: QueryClient, draft: Job): Promise<Job> {
  try {
    return await callJobProcedure('submit_job', draft.id);
  } catch (error) {
    applyJobRow(client, draft, { inserted: true });
    throw new DraftLeftError(draft, error, true);
  }
}

/** Copies and uploads a draft's inputs; a failure keeps what was stored and names the draft. */
async function storeInputs(client: QueryClient, draft: Job, store: () => Promise<void>): Promise<void> {
  try {
    await store();
  } catch (error) {
    // The draft and the files stored so far stay; the list shows the draft, and the page names it.
    applyJobRow(client, draft, { inserted: true });
    throw new DraftLeftError(draft, error);
  }
}

async function insertJob(row: Record<string, unknown>): Promise<Job> {
  const { data, error } = await backendClient.from('jobs').insert(row).select('*').single();
  if (error) throw error;
  return data as Job;
}

async function uploadInput(jobId: string, file: LocalFile): Promise<void> {
  const path = inputPath(jobId, file.name);
  const { error } = await backendClient.storage
    .from(ARTIFACTS_BUCKET)
    .upload(path, file.bytes, { contentType: file.type || 'application/octet-stream', upsert: false });
  if (error) throw error;
  await insertInputRow({ job_id: jobId, name: file.name, storage_path: path, mime_type: file.type || null, size_bytes: file.size });
}

export async function createJob(client: QueryClient, request: NewJobRequest): Promise<Job> {
  const draft = await insertJob({
    title: request.title.trim(),
    instructions: request.builtinAgent ? '' : request.instructions,
    engine: request.engine,
    target_worker_id: request.targetWorkerId,
    builtin_agent: request.builtinAgent ?? null,
    options: request.options ?? {},
    priority: request.priority,
    ...(request.metadata ? { metadata: request.metadata } : {}),
  });
  await storeInputs(client, draft, async () => {
    await copyArtifactsAsInputs(draft.id, request.copyInputs ?? []);
    for (const file of request.files) {
      request.onProgress?.(file.name);
      await uploadInput(draft.id, file);
    }
  });
  const job = request.submit ? await submitMade(client, draft) : draft;
  applyJobRow(client, job, { inserted: true });
  void client.invalidateQueries({ queryKey: queryKeys.jobArtifacts(job.id), exact: true });
  return job;
}

/** The root's inputs that a new run takes over: every input but the reserved ones. */
async function rerunnableInputs(rootId: string): Promise<JobArtifact[]> {
  const inputs = await fetchAllPages<JobArtifact>((from, to) =>
    backendClient.from('job_artifacts').select('*').eq('job_id', rootId).eq('kind', 'input').order('created_at').order('id').range(from, to),
  );
  return inputs.filter((artifact) => !isReservedInput(artifact.name));
}

/** Runs a task again, from any of its versions: a new submitted root with the root's settings and inputs. */
export async function rerunJob(client: QueryClient, job: Job): Promise<Job> {
  const root = job.revision_of === null ? job : await fetchJobRow(job.revision_of);
  const { redo: _redo, ...options } = root.options ?? {};
  // Read before the new root is made, so that a failed read leaves nothing behind.
  const inputs = await rerunnableInputs(root.id);
  const created = await insertJob({
    title: root.title,
    instructions: root.instructions,
    engine: root.engine,
    target_worker_id: root.target_worker_id,
    builtin_agent: root.builtin_agent,
    priority: root.priority,
    options,
    metadata: { rerun_of: root.id },
  });
  await storeInputs(client, created, () => copyArtifactsAsInputs(created.id, inputs));
  const submitted = await submitMade(client, created);
  applyJobRow(client, submitted, { inserted: true });
  return submitted;
}

export const createJobAtom = atomWithMutation((get) => ({
  mutationKey: mutationKeys.jobs.create,
  mutationFn: (request: NewJobRequest) => createJob(get(queryClientAtom), request),
}));

export const rerunJobAtom = atomWithMutation((get) => ({
  mutationKey: mutationKeys.jobs.rerun,
  mutationFn: (job: Job) => rerunJob(get(queryClientAtom), job),
}));
