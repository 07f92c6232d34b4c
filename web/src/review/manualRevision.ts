// Saving a version made by hand: the backend makes and numbers the draft, its files go up as
// the version's outputs, and the backend finishes it as the task's current version. Every step
// can fail; the save then removes what it made, so that no half-made version blocks the next
// one, and tells the caller what happened as an outcome instead of throwing.
import type { QueryClient } from '@tanstack/react-query';
import { backendClient } from '../data/backendClient';
import { ERROR_CODES, hasErrorCode } from '../data/backendErrors';
import { applyJobRow, mergeCached, removeJobRow } from '../data/cacheMerges';
import { queryKeys } from '../data/queryKeys';
import type { Job, JobListItem, Task } from '../data/records';
import { ARTIFACTS_BUCKET } from '../data/storage';
import { deleteVersion, listStoredFiles, taskQuery, VersionNotDeletableError } from '../jobs';
import { storageSafeName } from '../ui/fileNames';

export interface ManualRevisionFile {
  /** The output's file name; it may hold the revision number. */
  name: string;
  /** Its type is stored as the file's mime type, its size as the size. */
  body: Blob;
}

/** A version a save made, by id and number: what a failed save leaves for the next one to remove. */
export interface MadeVersion {
  id: string;
  no: number;
}

export type ManualRevisionOutcome =
  /** The finished version, now current. */
  | { kind: 'saved'; version: Job; left: null }
  /** The leftover of an earlier save could not be removed, so nothing new was made. */
  | { kind: 'stuck'; error: unknown; left: MadeVersion }
  /** The backend made no version; `task` is the task read again after a 23505 or 22023. */
  | { kind: 'refused'; error: unknown; task: Task | null; left: null }
  /** R`no` was made but not finished; `left` is it when removing it failed too. */
  | { kind: 'failed'; no: number; error: unknown; left: MadeVersion | null }
  /** The version was finished, but not all of its files are stored. */
  | { kind: 'filesLost'; version: Job; left: null };

export interface ManualRevisionInput {
  /** The version the edit started from. */
  base: Pick<Job, 'id'>;
  /** The task's root. */
  task: Pick<Job, 'id' | 'owner_id'>;
  /** A version left by a failed earlier save, removed first. */
  leftover?: MadeVersion | null;
  /** The files of revision n, asked for once the backend has numbered the version. */
  files: (no: number) => readonly ManualRevisionFile[] | Promise<readonly ManualRevisionFile[]>;
  onMade?: (made: MadeVersion) => void;
}

const bucket = () => backendClient.storage.from(ARTIFACTS_BUCKET);
const revisionFolder = (versionId: string) => `${versionId}/revision`;

export async function saveManualRevision(client: QueryClient, input: ManualRevisionInput): Promise<ManualRevisionOutcome> {
  const { base, task, leftover } = input;
  if (leftover) {
    try {
      await deleteVersion(leftover.id);
      removeJobRow(client, { id: leftover.id, owner_id: task.owner_id });
    } catch (error) {
      // One that is no deletable draft any more (finished meanwhile, or gone) blocks nothing.
      if (!(error instanceof VersionNotDeletableError)) return { kind: 'stuck', error, left: leftover };
    }
  }

  const created = await backendClient.rpc('create_manual_revision', { p_base: base.id });
  const first = (created.data as Pick<Job, 'id' | 'revision_no'>[] | null)?.[0];
  if (created.error || !first) {
    const error = created.error ?? new Error('create_manual_revision made no version');
    const reread = hasErrorCode(error, [ERROR_CODES.uniqueViolation, ERROR_CODES.invalidArguments]) ? await readTaskAgain(client, task.id) : null;
    return { kind: 'refused', error, task: reread, left: null };
  }
  const made: MadeVersion = { id: first.id, no: first.revision_no ?? 0 };

  const uploaded: string[] = [];
  let allUploaded = false;
  try {
    input.onMade?.(made);
    const files = await input.files(made.no);
    for (const file of files) uploaded.push(await storeFile(made.id, file));
    allUploaded = true;
    const finished = await backendClient.rpc('finish_manual_revision', { p_version: made.id });
    if (finished.error) throw finished.error;
    makeCurrent(client, finished.data as Job, task);
    return { kind: 'saved', version: finished.data as Job, left: null };
  } catch (error) {
    return recover(client, task, made, error, allUploaded ? uploaded : null);
  }
}

/** Uploads one file as an output of the version, with its row; answers the stored path. */
async function storeFile(versionId: string, { name, body }: ManualRevisionFile): Promise<string> {
  const path = `${revisionFolder(versionId)}/${crypto.randomUUID()}-${storageSafeName(name)}`;
  const stored = await bucket().upload(path, body, { contentType: body.type || 'application/octet-stream', upsert: false });
  if (stored.error) throw stored.error;
  const row = { job_id: versionId, kind: 'output', name, storage_path: path, mime_type: body.type || null, size_bytes: body.size };
  const { error } = await backendClient.from('job_artifacts').insert(row);
  if (error) throw error;
  return path;
}

/**
 * After a failed upload or finish: removes the made version again. One that can no longer be
 * removed may have been finished after all (its answer lost on the way): it then counts as
 * saved when every uploaded file is stored.
 */
async function recover(client: QueryClient, task: ManualRevisionInput['task'], made: MadeVersion, error: unknown, uploaded: string[] | null): Promise<ManualRevisionOutcome> {
  try {
    await deleteVersion(made.id);
    removeJobRow(client, { id: made.id, owner_id: task.owner_id });
    return { kind: 'failed', no: made.no, error, left: null };
  } catch (removal) {
    if (!(removal instanceof VersionNotDeletableError)) return { kind: 'failed', no: made.no, error, left: made };
  }
  const read = await backendClient.from('jobs').select('*').eq('id', made.id).maybeSingle();
  const version = read.data as Job | null;
  // Still a draft (or not known to be gone): it blocks the task's next version, so the next save removes it first.
  if (read.error || version?.status === 'draft') return { kind: 'failed', no: made.no, error, left: made };
  if (!version || version.status !== 'succeeded') return { kind: 'failed', no: made.no, error, left: null };
  makeCurrent(client, version, task);
  const stored = new Set(await listStoredFiles(revisionFolder(made.id)).catch(() => [] as string[]));
  const complete = uploaded !== null && uploaded.length > 0 && uploaded.every((path) => stored.has(path));
  return complete ? { kind: 'saved', version, left: null } : { kind: 'filesLost', version, left: null };
}

/** The version as the task's current one in the caches, until the task is read again. */
function makeCurrent(client: QueryClient, version: Job, task: ManualRevisionInput['task']): void {
  applyJobRow(client, version);
  const current = { current_version_id: version.id };
  mergeCached<Task | null>(client, queryKeys.task(task.id), (cached) => (cached ? { ...cached, task: { ...cached.task, ...current } } : cached));
  mergeCached<readonly JobListItem[]>(client, queryKeys.jobs(task.owner_id), (list) => list?.map((item) => (item.id === task.id ? { ...item, ...current } : item)));
  void client.invalidateQueries({ queryKey: queryKeys.task(task.id), exact: true });
}

/** The task as the backend holds it now, through its query; null when that read fails. */
async function readTaskAgain(client: QueryClient, taskId: string): Promise<Task | null> {
  try {
    return await client.fetchQuery({ ...taskQuery(taskId), staleTime: 0 });
  } catch {
    return null;
  }
}
