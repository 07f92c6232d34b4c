// Reading and writing a task's review comments: drafts change only while `submitted_in` is
// null, and the file list, the one field several users race on, only against the
// `updated_at` that its change was computed from.
import { queryOptions, useIsMutating, useQuery, type QueryClient } from '@tanstack/react-query';
import { useAtomValue } from 'jotai';
import { atomWithMutation, queryClientAtom } from 'jotai-tanstack-query';
import { useMemo } from 'react';
import { useMutationState } from '@tanstack/react-query';
import { backendClient } from '../data/backendClient';
import { ERROR_CODES, hasErrorCode, isStorageRefused } from '../data/backendErrors';
import { mergeCached, refreshIfFetching } from '../data/cacheMerges';
import { isOlderRow } from '../data/jobModel';
import { mutationKeys } from '../data/mutationKeys';
import { queryKeys } from '../data/queryKeys';
import { ARTIFACTS_BUCKET } from '../data/storage';
import { downloadStoredBytes } from '../data/storedBytes';
import { chunk, fetchAllPages, ID_CHUNK, isFileIn, listStoredFiles, removeStoredFiles, saveWithPreferences } from '../jobs';
import { isUnreachable } from '../ui/format';
import { storageSafeName } from '../ui/fileNames';
import {
  CommentChangingError,
  CommentFilesClosedError,
  CommentNotDraftError,
  ForeignCommentFileError,
  PutBackError,
  TooManyFilesError,
  type PutBackStep,
} from './errors';
import { MAX_COMMENT_FILES, uniqueDisplayName, type CommentAnchor, type CommentFile, type ReviewComment, type Translate } from './model';

/** Tries of a file-list change before it gives up on a comment that keeps changing. */
export const FILE_LIST_TRIES = 3;
export const SNAPSHOT_NAME = 'snapshot.png';

const comments = () => backendClient.from('job_comments');
const bucket = () => backendClient.storage.from(ARTIFACTS_BUCKET);

/** The folder that holds every file of the comment. */
export const commentFolder = (taskId: string, commentId: string) => `${taskId}/review/${commentId}`;
const commentFilePath = (taskId: string, commentId: string, name: string) =>
  `${commentFolder(taskId, commentId)}/${crypto.randomUUID()}-${storageSafeName(name)}`;

/**
 * True for a listed path that is one of the comment's own files. Anyone who may write the row
 * writes its file list, so a path elsewhere could reach another job's or comment's object.
 */
const isOwnFile = (taskId: string, commentId: string, path: string) => isFileIn(path, commentFolder(taskId, commentId));

/** The listed paths that are the comment's own files; each other one is said in the console and left. */
function ownFiles(taskId: string, commentId: string, paths: readonly string[]): string[] {
  return paths.filter((path) => {
    if (isOwnFile(taskId, commentId, path)) return true;
    console.warn('Left a listed file outside its comment\'s folder in place', { comment: commentId, path });
    return false;
  });
}

export async function fetchTaskComments(taskId: string): Promise<ReviewComment[]> {
  return fetchAllPages<ReviewComment>((from, to) =>
    comments().select('*').eq('task_id', taskId).order('created_at').order('id').range(from, to),
  );
}

export function taskCommentsQuery(taskId: string) {
  return queryOptions({ queryKey: queryKeys.taskComments(taskId), queryFn: () => fetchTaskComments(taskId) });
}

export function useTaskComments(taskId: string | null | undefined, enabled = true) {
  const client = useAtomValue(queryClientAtom);
  return useQuery({ ...taskCommentsQuery(taskId ?? ''), enabled: Boolean(taskId) && enabled }, client);
}

// Cache upkeep, by the rules of the jobs cache: the task's cached list takes the returned row in
// place (unless it holds a newer copy) or at its end, and a read of the list in flight is read
// again, so that its older answer cannot drop a comment saved meanwhile.
export function applyCommentRow(client: QueryClient, row: ReviewComment): void {
  const key = queryKeys.taskComments(row.task_id);
  mergeCached<ReviewComment[]>(client, key, (list) => {
    if (list === undefined) return list;
    const at = list.findIndex((item) => item.id === row.id);
    if (at >= 0 && isOlderRow(row, list[at])) return list;
    return at < 0 ? [...list, row] : list.map((item, index) => (index === at ? row : item));
  });
  refreshIfFetching(client, key);
}

export function removeCommentRow(client: QueryClient, { id, task_id }: Pick<ReviewComment, 'id' | 'task_id'>): void {
  const key = queryKeys.taskComments(task_id);
  mergeCached<ReviewComment[]>(client, key, (list) => (list?.some((item) => item.id === id) ? list.filter((item) => item.id !== id) : list));
  refreshIfFetching(client, key);
}

const refetchComments = (client: QueryClient, taskId: string) =>
  client.invalidateQueries({ queryKey: queryKeys.taskComments(taskId), exact: true });

/** A write that failed leaves the cached list in doubt: read it again. */
async function refetchOnFailure<T>(client: QueryClient, taskId: string, write: () => Promise<T>): Promise<T> {
  try {
    return await write();
  } catch (error) {
    void refetchComments(client, taskId);
    throw error;
  }
}

/** The comment as stored, while it is a draft. */
export async function readDraft(id: string): Promise<ReviewComment> {
  const { data, error } = await comments().select('*').eq('id', id).maybeSingle();
  if (error) throw error;
  const row = data as ReviewComment | null;
  if (!row || row.submitted_in !== null) throw new CommentNotDraftError();
  return row;
}

/**
 * Changes the file list from the draft's current list, only where nobody changed the row since
 * it was read; a lost race reads again, three times at most. `change` may refuse by throwing.
 */
export async function changeFiles(id: string, change: (files: CommentFile[], row: ReviewComment) => CommentFile[]): Promise<ReviewComment> {
  for (let attempt = 0; attempt < FILE_LIST_TRIES; attempt++) {
    const row = await readDraft(id);
    const files = change([...row.files], row);
    const { data, error } = await comments()
      .update({ files })
      .eq('id', id)
      .is('submitted_in', null)
      .eq('updated_at', row.updated_at)
      .select('*')
      .maybeSingle();
    if (error) throw error;
    if (data) return data as ReviewComment;
  }
  throw new CommentChangingError();
}

export interface NewComment {
  taskId: string;
  jobId: string;
  body: string;
  anchor: CommentAnchor | null;
}

async function insertComment({ taskId, jobId, body, anchor }: NewComment): Promise<ReviewComment> {
  const { data, error } = await comments().insert({ task_id: taskId, job_id: jobId, body, anchor }).select('*').single();
  if (error) throw error;
  return data as ReviewComment;
}

export async function createComment(client: QueryClient, input: NewComment): Promise<ReviewComment> {
  const row = await insertComment(input);
  applyCommentRow(client, row);
  return row;
}

export async function updateComment(client: QueryClient, { comment, body }: { comment: ReviewComment; body: string }): Promise<ReviewComment> {
  return refetchOnFailure(client, comment.task_id, async () => {
    const { data, error } = await comments().update({ body }).eq('id', comment.id).is('submitted_in', null).select('*').maybeSingle();
    if (error) throw error;
    if (!data) throw new CommentNotDraftError();
    applyCommentRow(client, data as ReviewComment);
    return data as ReviewComment;
  });
}

/** Removes every stored object of the comment; a failure leaves them with the task, said in the console. */
async function removeCommentFolder(taskId: string, commentId: string, listed: readonly string[] = []): Promise<void> {
  try {
    await removeStoredFiles([...(await listStoredFiles(commentFolder(taskId, commentId))), ...ownFiles(taskId, commentId, listed)]);
  } catch (error) {
    console.warn('The deleted comment\'s files stay with the task', { comment: commentId, error });
  }
}

export async function deleteComment(client: QueryClient, comment: ReviewComment): Promise<void> {
  await refetchOnFailure(client, comment.task_id, async () => {
    const { data, error } = await comments().delete().eq('id', comment.id).is('submitted_in', null).select('id, task_id, files');
    if (error) throw error;
    const deleted = (data ?? []) as Pick<ReviewComment, 'id' | 'task_id' | 'files'>[];
    if (deleted.length > 0) {
      const row = deleted[0]!;
      await removeCommentFolder(row.task_id, row.id, (row.files ?? []).map((file) => file.path));
    } else {
      const still = await comments().select('id').eq('id', comment.id).maybeSingle();
      if (still.error) throw still.error;
      // Still there after a delete of drafts: someone submitted it.
      if (still.data) throw new CommentNotDraftError();
    }
  });
  removeCommentRow(client, comment);
}

async function removeUploaded(path: string): Promise<void> {
  try {
    await removeStoredFiles([path]);
  } catch (error) {
    console.warn('An uploaded file stays in its comment\'s folder', { path, error });
  }
}

/** Uploads each file and lists it on the draft, one file at a time; answers the last row. */
export async function addCommentFiles(client: QueryClient, { comment, files }: { comment: ReviewComment; files: readonly File[] }): Promise<ReviewComment> {
  return refetchOnFailure(client, comment.task_id, async () => {
    let row = await readDraft(comment.id);
    const room = Math.max(0, MAX_COMMENT_FILES - row.files.length);
    if (files.length > room) throw new TooManyFilesError(room);
    for (const file of files) {
      const display = uniqueDisplayName(file.name, row.files.map((listed) => listed.name));
      const path = commentFilePath(row.task_id, row.id, display);
      const uploaded = await bucket().upload(path, file, { contentType: file.type || 'application/octet-stream', upsert: false });
      if (uploaded.error) throw isStorageRefused(uploaded.error) ? new CommentFilesClosedError() : uploaded.error;
      try {
        row = await changeFiles(row.id, (current) => {
          if (current.length >= MAX_COMMENT_FILES) throw new TooManyFilesError(0);
          return [...current, { path, name: uniqueDisplayName(file.name, current.map((listed) => listed.name)) }];
        });
      } catch (error) {
        await removeUploaded(path);
        throw error;
      }
      applyCommentRow(client, row);
    }
    return row;
  });
}

export async function attachSnapshot(client: QueryClient, { comment, snapshot }: { comment: ReviewComment; snapshot: Promise<Blob> }): Promise<ReviewComment> {
  const blob = await snapshot;
  const file = new File([blob], SNAPSHOT_NAME, { type: 'image/png' });
  return addCommentFiles(client, { comment, files: [file] });
}

export async function removeCommentFile(client: QueryClient, { comment, file }: { comment: ReviewComment; file: CommentFile }): Promise<ReviewComment> {
  return refetchOnFailure(client, comment.task_id, async () => {
    const row = await changeFiles(comment.id, (current) => current.filter((listed) => listed.path !== file.path));
    applyCommentRow(client, row);
    for (const path of ownFiles(row.task_id, row.id, [file.path])) await removeUploaded(path);
    return row;
  });
}

/** Takes back the drafts a failed put back made, newest first; answers how many stayed. */
async function takeBack(drafts: readonly ReviewComment[]): Promise<number> {
  let left = 0;
  for (const draft of [...drafts].reverse()) {
    const { data, error } = await comments().delete().eq('id', draft.id).is('submitted_in', null).select('id');
    if (error) {
      console.warn('A put-back draft could not be taken back', { comment: draft.id, error });
      left++;
      continue;
    }
    if ((data ?? []).length === 0) {
      console.warn('A put-back draft was already submitted or deleted', { comment: draft.id });
      continue;
    }
    await removeCommentFolder(draft.task_id, draft.id);
  }
  return left;
}

export interface PutBackResult {
  drafts: ReviewComment[];
  versionId: string;
}

/** Copies submitted comments into new drafts on the task's current version, all or none. */
export async function putBackComments(client: QueryClient, { taskId, ids }: { taskId: string; ids: readonly string[] }): Promise<PutBackResult> {
  try {
    return await putBack(client, taskId, [...new Set(ids)]);
  } finally {
    void refetchComments(client, taskId);
  }
}

async function putBack(client: QueryClient, taskId: string, ids: string[]): Promise<PutBackResult> {
  const byId = new Map<string, ReviewComment>();
  for (const slice of chunk(ids, ID_CHUNK)) {
    const read = await comments().select('*').eq('task_id', taskId).in('id', slice);
    if (read.error) throw new PutBackError('read', read.error);
    for (const row of (read.data ?? []) as ReviewComment[]) byId.set(row.id, row);
  }
  const sources = ids.map((id) => byId.get(id)).filter((row): row is ReviewComment => row !== undefined);
  if (sources.length < ids.length) throw new PutBackError('missing', new Error('some comments are gone'));

  const current = await backendClient.rpc('task_current_version', { p_task: taskId });
  if (current.error || typeof current.data !== 'string') throw new PutBackError('current', current.error ?? new Error('no current version'));
  const versionId = current.data;

  const made: ReviewComment[] = [];
  let failure: { step: PutBackStep; why: unknown; file?: string } | null = null;
  for (const source of sources) {
    let draft: ReviewComment;
    try {
      draft = await insertComment({ taskId, jobId: versionId, body: source.body, anchor: source.anchor });
    } catch (error) {
      failure = { step: hasErrorCode(error, ERROR_CODES.refusedBySecurity) ? 'refused' : 'insert', why: error };
      break;
    }
    made.push(draft);
    if (source.files.length === 0) continue;
    const copies: CommentFile[] = [];
    for (const file of source.files) {
      if (!isOwnFile(taskId, source.id, file.path)) {
        failure = { step: 'copy', why: new ForeignCommentFileError(), file: file.name };
        break;
      }
      const path = commentFilePath(taskId, draft.id, file.name);
      const copied = await bucket().copy(file.path, path);
      if (copied.error) {
        failure = { step: 'copy', why: copied.error, file: file.name };
        break;
      }
      copies.push({ path, name: file.name });
    }
    if (failure) break;
    const listed = await comments().update({ files: copies }).eq('id', draft.id).is('submitted_in', null).select('*').maybeSingle();
    if (listed.error) failure = { step: 'files', why: listed.error };
    else if (!listed.data) failure = { step: 'taken', why: new CommentNotDraftError() };
    else made[made.length - 1] = listed.data as ReviewComment;
    if (failure) break;
  }

  if (failure) {
    console.warn('Putting the comments back failed; taking back the drafts made so far', failure);
    const left = await takeBack(made);
    throw new PutBackError(failure.step, failure.why, left, failure.file);
  }
  for (const draft of made) applyCommentRow(client, draft);
  return { drafts: made, versionId };
}

export function putBackErrorText(error: unknown, t: Translate): string {
  const step: PutBackStep = error instanceof PutBackError ? error.step : 'other';
  const cause = error instanceof PutBackError ? error.why : error;
  const why = isUnreachable(cause)
    ? t('network.unreachable')
    : step === 'copy'
      ? t('review.result.putBackStep.copy', { name: (error as PutBackError).file ?? '' })
      : t(`review.result.putBackStep.${step}`);
  const left = error instanceof PutBackError ? error.left : 0;
  return left > 0 ? t('review.result.putBackFailedLeft', { why, count: left }) : t('review.result.putBackFailed', { why });
}

export const createCommentAtom = atomWithMutation((get) => ({
  mutationKey: mutationKeys.comments.create,
  mutationFn: (input: NewComment) => createComment(get(queryClientAtom), input),
}));

export const updateCommentAtom = atomWithMutation((get) => ({
  mutationKey: mutationKeys.comments.update,
  mutationFn: (input: { comment: ReviewComment; body: string }) => updateComment(get(queryClientAtom), input),
}));

export const deleteCommentAtom = atomWithMutation((get) => ({
  mutationKey: mutationKeys.comments.delete,
  mutationFn: (comment: ReviewComment) => deleteComment(get(queryClientAtom), comment),
}));

export const addCommentFilesAtom = atomWithMutation((get) => ({
  mutationKey: mutationKeys.comments.addFiles,
  mutationFn: (input: { comment: ReviewComment; files: readonly File[] }) => addCommentFiles(get(queryClientAtom), input),
}));

export const attachSnapshotAtom = atomWithMutation((get) => ({
  mutationKey: mutationKeys.comments.snapshot,
  mutationFn: (input: { comment: ReviewComment; snapshot: Promise<Blob> }) => attachSnapshot(get(queryClientAtom), input),
}));

export const removeCommentFileAtom = atomWithMutation((get) => ({
  mutationKey: mutationKeys.comments.removeFile,
  mutationFn: (input: { comment: ReviewComment; file: CommentFile }) => removeCommentFile(get(queryClientAtom), input),
}));

export async function downloadCommentFile(
  { comment, file }: { comment: ReviewComment; file: CommentFile },
  save: (blob: Blob, name: string) => Promise<string | null>,
): Promise<string | null> {
  if (!isOwnFile(comment.task_id, comment.id, file.path)) throw new ForeignCommentFileError();
  const bytes = await downloadStoredBytes(file.path);
  return save(new Blob([bytes as Uint8Array<ArrayBuffer>]), file.name);
}

export const downloadCommentFileAtom = atomWithMutation((get) => ({
  mutationKey: mutationKeys.comments.download,
  mutationFn: (input: { comment: ReviewComment; file: CommentFile }) => downloadCommentFile(input, saveWithPreferences(get)),
}));

export const putBackCommentsAtom = atomWithMutation((get) => ({
  mutationKey: mutationKeys.comments.putBack,
  mutationFn: (input: { taskId: string; ids: readonly string[] }) => putBackComments(get(queryClientAtom), input),
}));

const savingFilter = {
  predicate: (mutation: { options: { mutationKey?: readonly unknown[] } }) => {
    const key = mutation.options.mutationKey;
    return key?.[0] === 'comments' && key[1] !== 'download';
  },
  status: 'pending' as const,
};

/** True while a comments write (any but a download) runs. */
export function commentsBusy(client: QueryClient): boolean {
  return client.isMutating(savingFilter) > 0;
}

export function useCommentsSaving(): boolean {
  const client = useAtomValue(queryClientAtom);
  return useIsMutating(savingFilter, client) > 0;
}

/** The ids of the comments whose snapshot is being attached. */
export function useSnapshotsPending(): ReadonlySet<string> {
  const client = useAtomValue(queryClientAtom);
  const ids = useMutationState(
    {
      filters: { mutationKey: mutationKeys.comments.snapshot, status: 'pending' },
      select: (mutation) => (mutation.state.variables as { comment?: ReviewComment } | undefined)?.comment?.id ?? '',
    },
    client,
  );
  const joined = ids.filter(Boolean).join('\n');
  return useMemo(() => new Set(joined === '' ? [] : joined.split('\n')), [joined]);
}
