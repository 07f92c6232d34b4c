// Starting an agent revision: read what the base hands over, build and check the request,
// insert the draft version, copy its inputs in and submit it. Nothing is written before the
// check passes; a copy or submit that fails takes the draft back, and a draft submitted while
// it was being taken back is either kept (its files all there) or cancelled.
import type { QueryClient } from '@tanstack/react-query';
import { atomWithMutation, queryClientAtom } from 'jotai-tanstack-query';
import { backendClient } from '../data/backendClient';
import { applyJobRow, removeJobRow } from '../data/cacheMerges';
import { FINISHED_STATUSES, isReservedInput } from '../data/jobModel';
import { mutationKeys } from '../data/mutationKeys';
import { queryKeys } from '../data/queryKeys';
import type { Job, JobArtifact, JsonObject } from '../data/records';
import { ARTIFACTS_BUCKET } from '../data/storage';
import { chunk, copyArtifactsAsInputs, deleteVersion, fetchAllPages, isFileIn, listStoredFiles, PAGE_SIZE, VersionNotDeletableError } from '../jobs';
import { commentFolder } from './comments';
import { ForeignCommentFileError } from './errors';
import type { ReviewComment } from './model';
import { checkRedoRequest } from './redoCheck';
import { buildRedoRequest, packRedoInputs, type RedoPart, type RedoRequest } from './redoRequest';
import { RedoRefusedError, RevisionFilesLostError, RevisionNotStartedError, type RevisionStep } from './revisionErrors';
import { revisionFailureLog } from './revisionFailure';
import { jobLocale, reviewInputName } from './revisions';

export interface AgentRevisionInput {
  /** The task's root. */
  task: Job;
  /** The version revised: the task's current version. */
  base: Job;
  /** The draft comments the revision carries. */
  comments: readonly ReviewComment[];
  /** Parts to redo besides those the comments name. */
  parts?: readonly RedoPart[];
  effort: string;
  /** Null: any worker. */
  targetWorkerId: string | null;
  onProgress?: (done: number, total: number) => void;
}

/** Comment files' folders listed at the same time. */
const PARALLEL_LISTINGS = 8;

const bucket = () => backendClient.storage.from(ARTIFACTS_BUCKET);

type StoredMetadata = Pick<JobArtifact, 'mime_type' | 'size_bytes'>;

function artifactsOf(jobId: string, kind: JobArtifact['kind']): Promise<JobArtifact[]> {
  return fetchAllPages<JobArtifact>((from, to) =>
    backendClient.from('job_artifacts').select('*').eq('job_id', jobId).eq('kind', kind).order('created_at').order('id').range(from, to),
  );
}

/** The stored type and size of the objects in the folders; a folder that cannot be listed gives nothing. */
async function storedMetadata(folders: readonly string[]): Promise<Map<string, StoredMetadata>> {
  const found = new Map<string, StoredMetadata>();
  for (const slice of chunk(folders, PARALLEL_LISTINGS)) {
    const listings = await Promise.all(slice.map(async (folder) => ({ folder, listed: await bucket().list(folder, { limit: PAGE_SIZE }) })));
    for (const { folder, listed } of listings) {
      for (const entry of listed.error ? [] : (listed.data ?? [])) {
        const metadata = (entry.metadata ?? {}) as { mimetype?: unknown; size?: unknown };
        found.set(`${folder}/${entry.name}`, {
          mime_type: typeof metadata.mimetype === 'string' ? metadata.mimetype : null,
          size_bytes: typeof metadata.size === 'number' ? metadata.size : null,
        });
      }
    }
  }
  return found;
}

const folderOf = (path: string) => path.slice(0, path.lastIndexOf('/'));

/**
 * What the revision starts from: the base's outputs, the root's inputs and the comments'
 * files. A file list is row data that anyone who may write the comment writes, so a listed
 * path outside the comment's own folder is refused rather than copied into the revision.
 */
async function readBase({ task, base, comments }: AgentRevisionInput) {
  for (const comment of comments) {
    if (comment.files.some((file) => !isFileIn(file.path, commentFolder(task.id, comment.id)))) throw new ForeignCommentFileError();
  }
  const folders = [...new Set(comments.flatMap((comment) => comment.files.map((file) => folderOf(file.path))))];
  const [outputs, rootInputs, metadata] = await Promise.all([artifactsOf(base.id, 'output'), artifactsOf(task.id, 'input'), storedMetadata(folders)]);
  return { outputs, rootInputs, metadata };
}

/** A stored object as the source of a copy, under the name the revision gives it. */
const copySource = (storage_path: string, name: string, metadata: StoredMetadata | undefined): JobArtifact => ({
  id: storage_path,
  job_id: '',
  kind: 'input',
  name,
  storage_path,
  mime_type: metadata?.mime_type ?? null,
  size_bytes: metadata?.size_bytes ?? null,
  created_at: '',
});

/** The request with the given parts it does not name yet. */
function withParts(request: RedoRequest, parts: readonly RedoPart[] = []): RedoRequest {
  const named = new Set(request.parts.map((part) => part.id));
  const added: RedoPart[] = [];
  for (const part of parts) {
    if (named.has(part.id)) continue;
    named.add(part.id);
    added.push(part);
  }
  return added.length === 0 ? request : { ...request, parts: [...request.parts, ...added] };
}

async function start(client: QueryClient, input: AgentRevisionInput): Promise<Job> {
  const { task, base, comments } = input;
  let read: Awaited<ReturnType<typeof readBase>>;
  try {
    read = await readBase(input);
  } catch (error) {
    throw new RevisionNotStartedError(error, null, 'read');
  }

  const redoInputs = packRedoInputs(base.builtin_agent, read.outputs);
  const request = withParts(
    buildRedoRequest(base, comments, jobLocale(base), redoInputs.map((redo) => redo.name)),
    input.parts,
  );
  const problems = checkRedoRequest(base.builtin_agent, request);
  if (problems.length > 0) throw new RedoRefusedError(problems);

  const copies = [
    ...read.rootInputs.filter((artifact) => !isReservedInput(artifact.name)),
    ...redoInputs.map(({ from, name }) => ({ ...from, name })),
    ...comments.flatMap((comment) => comment.files.map((file) => copySource(file.path, reviewInputName(comment.id, file.name), read.metadata.get(file.path)))),
  ];

  const inserted = await backendClient
    .from('jobs')
    .insert({
      title: task.title,
      instructions: '',
      engine: base.engine,
      target_worker_id: input.targetWorkerId,
      builtin_agent: base.builtin_agent,
      options: { ...base.options, effort: input.effort, redo: request as unknown as JsonObject },
      priority: base.priority,
      revision_of: task.id,
      base_job_id: base.id,
      revision_kind: 'agent',
    })
    .select('*')
    .single();
  if (inserted.error) throw new RevisionNotStartedError(inserted.error, null, 'insert');
  const draft = inserted.data as Job;
  applyJobRow(client, draft, { inserted: true });

  const copied: string[] = [];
  let step: RevisionStep = 'copy';
  try {
    input.onProgress?.(0, copies.length);
    await copyArtifactsAsInputs(draft.id, copies, (path) => {
      copied.push(path);
      input.onProgress?.(copied.length, copies.length);
    });
    step = 'submit';
    const submitted = await backendClient.rpc('submit_revision', { p_job: draft.id });
    if (submitted.error) throw submitted.error;
    return submitted.data as Job;
  } catch (cause) {
    return cleanUp(client, draft, cause, step, step === 'submit' ? copied : null);
  }
}

async function readVersion(id: string): Promise<{ row: Job | null; failed: boolean }> {
  const { data, error } = await backendClient.from('jobs').select('*').eq('id', id).maybeSingle();
  return { row: (data as Job | null) ?? null, failed: error !== null };
}

/**
 * Takes the half-made draft back after a failed copy or submit. A draft that can no longer be
 * deleted was submitted after all: it counts as started when every copied file is still
 * stored (`copied` is null when not every input was copied), and is cancelled otherwise, so
 * that no agent runs without its inputs.
 */
async function cleanUp(client: QueryClient, draft: Job, cause: unknown, step: RevisionStep, copied: string[] | null): Promise<Job> {
  try {
    await deleteVersion(draft.id);
  } catch (removal) {
    if (!(removal instanceof VersionNotDeletableError)) throw new RevisionNotStartedError(cause, draft, step);
    return afterRefusedRemoval(client, draft, cause, step, copied);
  }
  removeJobRow(client, draft);
  throw new RevisionNotStartedError(cause, null, step);
}

async function afterRefusedRemoval(client: QueryClient, draft: Job, cause: unknown, step: RevisionStep, copied: string[] | null): Promise<Job> {
  const read = await readVersion(draft.id);
  if (read.failed) throw new RevisionNotStartedError(cause, draft, step);
  if (!read.row) {
    removeJobRow(client, draft);
    throw new RevisionNotStartedError(cause, null, step);
  }
  if (read.row.status === 'draft') throw new RevisionNotStartedError(cause, read.row, step);

  const stored = new Set(await listStoredFiles(`${draft.id}/input`).catch(() => [] as string[]));
  if (copied !== null && copied.every((path) => stored.has(path))) return read.row;

  const cancelled = await backendClient.rpc('cancel_job', { p_job_id: draft.id });
  if (!cancelled.error) {
    applyJobRow(client, cancelled.data as Job);
    throw new RevisionFilesLostError(cancelled.data as Job, 'cancelled');
  }
  const again = await readVersion(draft.id);
  if (again.row && FINISHED_STATUSES.includes(again.row.status)) {
    applyJobRow(client, again.row);
    throw new RevisionFilesLostError(again.row, 'ended');
  }
  throw new RevisionFilesLostError(again.row ?? read.row, 'open');
}

/** Starts the revision; answers the submitted version. Every failure is said in the console once. */
export async function startAgentRevision(client: QueryClient, input: AgentRevisionInput): Promise<Job> {
  const taskId = input.task.id;
  try {
    const version = await start(client, input);
    applyJobRow(client, version);
    void client.invalidateQueries({ queryKey: queryKeys.taskComments(taskId), exact: true });
    void client.invalidateQueries({ queryKey: queryKeys.jobArtifacts(version.id), exact: true });
    return version;
  } catch (error) {
    console.warn(revisionFailureLog(error));
    void client.invalidateQueries({ queryKey: queryKeys.taskComments(taskId), exact: true });
    void client.invalidateQueries({ queryKey: queryKeys.task(taskId), exact: true });
    throw error;
  }
}

export const startAgentRevisionAtom = atomWithMutation((get) => ({
  mutationKey: mutationKeys.revisions.create,
  mutationFn: (input: AgentRevisionInput) => startAgentRevision(get(queryClientAtom), input),
}));
