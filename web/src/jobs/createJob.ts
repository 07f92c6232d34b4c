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

/** A creation that failed after its draft was made: the draft stays, without all of its inputs. */
export class DraftLeftError extends Error {
  constructor(
    readonly draft: Job,
    readonly cause: unknown,
  ) {
    super(`The draft ${draft.id} was made, but not all of its inputs were stored`);
    this.name = 'DraftLeftError';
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
  try {
    await copyArtifactsAsInputs(draft.id, request.copyInputs ?? []);
    for (const file of request.files) {
      request.onProgress?.(file.name);
      await uploadInput(draft.id, file);
    }
  } catch (error) {
    // The draft and the files stored so far stay; the list shows the draft, and the page names it.
    applyJobRow(client, draft, { inserted: true });
    throw new DraftLeftError(draft, error);
  }
  const job = request.submit ? await callJobProcedure('submit_job', draft.id) : draft;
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
  await copyArtifactsAsInputs(created.id, await rerunnableInputs(root.id));
  const submitted = await callJobProcedure('submit_job', created.id);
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
