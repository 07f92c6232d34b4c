// A task (a root with every version) for the job page, making a version current, and deleting
// one version with its stored files.
import { queryOptions, useQuery, type QueryClient } from '@tanstack/react-query';
import { useAtomValue } from 'jotai';
import { atomWithMutation, queryClientAtom } from 'jotai-tanstack-query';
import { backendClient } from '../data/backendClient';
import { applyJobRow, removeJobRow } from '../data/cacheMerges';
import { VERSION_REMOVABLE_STATUSES } from '../data/jobModel';
import { mutationKeys } from '../data/mutationKeys';
import { queryKeys } from '../data/queryKeys';
import type { Job, Task } from '../data/records';
import { cancelSubmitted } from './cancelSubmitted';
import { DELETE_PLAN_COLUMNS, type PlanRow } from './deleteJobs';
import { fetchAllPages } from './paging';
import { artifactPathsOf, listStoredFilesUnder, removeStoredFiles } from './storedFiles';

/** Only a draft, failed or cancelled version may be deleted on its own. */
export class VersionNotDeletableError extends Error {
  /** @param filesRemoved the version's files were removed before its row turned out to be kept. */
  constructor(readonly filesRemoved = false) {
    super('This version is kept: only a draft, failed or cancelled version can be deleted on its own.');
    this.name = 'VersionNotDeletableError';
  }
}

/** The root with that id and all its versions; null when there is no such root. */
export async function fetchTask(rootId: string): Promise<Task | null> {
  const [root, versions] = await Promise.all([
    backendClient.from('jobs').select('*').eq('id', rootId).is('revision_of', null).maybeSingle(),
    fetchAllPages<Job>((from, to) =>
      // Revision numbers may tie; the id makes the order total.
      backendClient.from('jobs').select('*').eq('revision_of', rootId).order('revision_no').order('id').range(from, to),
    ),
  ]);
  if (root.error) throw root.error;
  return root.data ? { task: root.data as Job, versions } : null;
}

export function taskQuery(rootId: string) {
  return queryOptions({ queryKey: queryKeys.task(rootId), queryFn: () => fetchTask(rootId) });
}

export function useTask(rootId: string | null | undefined, enabled = true) {
  const client = useAtomValue(queryClientAtom);
  return useQuery({ ...taskQuery(rootId ?? ''), enabled: Boolean(rootId) && enabled }, client);
}

export async function setCurrentVersion(client: QueryClient, taskId: string, versionId: string): Promise<Job> {
  const { data, error } = await backendClient.rpc('set_current_version', { p_task: taskId, p_version: versionId });
  if (error) throw error;
  applyJobRow(client, data as Job);
  return data as Job;
}

export const setCurrentVersionAtom = atomWithMutation((get) => ({
  mutationKey: mutationKeys.versions.setCurrent,
  mutationFn: ({ taskId, versionId }: { taskId: string; versionId: string }) => setCurrentVersion(get(queryClientAtom), taskId, versionId),
}));

const deletable = (row: PlanRow) => row.revision_of !== null && VERSION_REMOVABLE_STATUSES.includes(row.status);

/** Deletes one version and its stored files, or refuses with `VersionNotDeletableError`. */
export async function deleteVersion(versionId: string): Promise<void> {
  const { data, error } = await backendClient.from('jobs').select(DELETE_PLAN_COLUMNS).eq('id', versionId).maybeSingle();
  if (error) throw error;
  const row = data as PlanRow | null;
  if (!row || !deletable(row)) throw new VersionNotDeletableError();
  const folders = [`${versionId}/input`, `${versionId}/output`, ...(row.revision_kind === 'manual' ? [`${versionId}/revision`] : [])];
  await removeStoredFiles([...(await artifactPathsOf([versionId])), ...(await listStoredFilesUnder(folders))]);
  const deleted = await backendClient
    .from('jobs')
    .delete()
    .eq('id', versionId)
    .not('revision_of', 'is', null)
    .in('status', [...VERSION_REMOVABLE_STATUSES])
    .select('id');
  if (deleted.error) throw deleted.error;
  if ((deleted.data ?? []).length === 0) throw new VersionNotDeletableError(true);
}

/** `deleteVersion` from the job page; a version submitted elsewhere while its files went is cancelled. */
export async function deleteVersionOf(client: QueryClient, version: Job): Promise<void> {
  try {
    await deleteVersion(version.id);
  } catch (error) {
    const cancelled = error instanceof VersionNotDeletableError && error.filesRemoved ? await cancelSubmitted([version.id]).then(() => null, (failure: unknown) => failure) : null;
    if (version.revision_of) void client.invalidateQueries({ queryKey: queryKeys.task(version.revision_of), exact: true });
    void client.invalidateQueries({ queryKey: queryKeys.jobs(version.owner_id), exact: true });
    throw cancelled ?? error;
  }
  removeJobRow(client, version);
}

export const deleteVersionAtom = atomWithMutation((get) => ({
  mutationKey: mutationKeys.versions.delete,
  mutationFn: (version: Job) => deleteVersionOf(get(queryClientAtom), version),
}));
