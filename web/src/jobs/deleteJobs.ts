// Deleting whole tasks: stored files first, rows last, each slice of roots read again and the
// status filters repeated in the delete itself, so a task that moved on meanwhile is kept (and,
// submitted meanwhile without its files, cancelled).
import type { QueryClient } from '@tanstack/react-query';
import { atomWithMutation, queryClientAtom } from 'jotai-tanstack-query';
import { backendClient } from '../data/backendClient';
import { removeJobRow } from '../data/cacheMerges';
import { hasActiveVersion, REMOVABLE_STATUSES } from '../data/jobModel';
import { mutationKeys } from '../data/mutationKeys';
import type { Job } from '../data/records';
import { chunk, fetchAllPages, ID_CHUNK } from './paging';
import { cancelSubmitted } from './cancelSubmitted';
import { artifactPathsOf, listStoredFilesUnder, removeStoredFiles } from './storedFiles';

/** The columns read again before anything is deleted. */
export const DELETE_PLAN_COLUMNS = 'id, revision_of, revision_kind, status';

export type PlanRow = Pick<Job, 'id' | 'revision_of' | 'revision_kind' | 'status'>;

/**
 * A deletion that failed after some tasks were already gone. It carries the backend's error
 * (its message and codes) and the jobs that were deleted before it.
 */
export class JobsPartlyDeletedError extends Error {
  readonly code?: string;
  readonly details?: string;
  readonly hint?: string;
  constructor(
    readonly cause: unknown,
    readonly deleted: Job[],
  ) {
    const fields = (cause && typeof cause === 'object' ? cause : {}) as { message?: unknown; code?: unknown; details?: unknown; hint?: unknown };
    super(typeof fields.message === 'string' ? fields.message : String(cause));
    this.name = 'JobsPartlyDeletedError';
    if (fields.code != null) this.code = String(fields.code);
    if (fields.details != null) this.details = String(fields.details);
    if (fields.hint != null) this.hint = String(fields.hint);
  }
}

const removable = (row: Pick<Job, 'revision_of' | 'status'>) => row.revision_of === null && REMOVABLE_STATUSES.includes(row.status);

function readPlanRows(column: 'id' | 'revision_of', ids: readonly string[]): Promise<PlanRow[]> {
  return fetchAllPages<PlanRow>((from, to) => {
    const query = backendClient.from('jobs').select(DELETE_PLAN_COLUMNS).in(column, [...ids]);
    const ordered = column === 'id' ? query.order('id') : query.order('revision_of').order('revision_no').order('id');
    return ordered.range(from, to) as unknown as PromiseLike<{ data: PlanRow[] | null; error: unknown }>;
  });
}

/** The stored paths of planned roots and their versions: file rows, then whole folders. */
async function storedPathsOf(roots: readonly PlanRow[], versions: readonly PlanRow[]): Promise<string[]> {
  const rows = await artifactPathsOf([...roots, ...versions].map((row) => row.id));
  const folders = [
    ...roots.flatMap((root) => [`${root.id}/revision`, `${root.id}/review`]),
    ...versions.filter((v) => v.revision_kind === 'manual' && v.status !== 'succeeded').map((v) => `${v.id}/revision`),
    ...versions.flatMap((v) => [`${v.id}/input`, `${v.id}/output`]),
  ];
  return [...rows, ...(await listStoredFilesUnder(folders))];
}

/**
 * Deletes one slice of at most a hundred roots; answers the ids really deleted, and the ids of
 * the jobs whose files went but whose rows were kept (a root that moved on meanwhile, with its
 * versions).
 */
async function deleteSlice(ids: readonly string[]): Promise<{ deleted: string[]; bare: string[] }> {
  const [rows, versions] = await Promise.all([readPlanRows('id', ids), readPlanRows('revision_of', ids)]);
  const planned = rows.filter((row) => removable(row) && !hasActiveVersion(versions.filter((v) => v.revision_of === row.id)));
  if (planned.length === 0) return { deleted: [], bare: [] };
  const plannedIds = planned.map((row) => row.id);
  const plannedVersions = versions.filter((v) => plannedIds.includes(v.revision_of!));
  await removeStoredFiles(await storedPathsOf(planned, plannedVersions));
  // The versions' rows go with their root.
  const { data, error } = await backendClient
    .from('jobs')
    .delete()
    .in('id', plannedIds)
    .is('revision_of', null)
    .in('status', [...REMOVABLE_STATUSES])
    .select('id');
  if (error) throw error;
  const deleted = (data as { id: string }[]).map((row) => row.id);
  const kept = plannedIds.filter((id) => !deleted.includes(id));
  return { deleted, bare: [...kept, ...plannedVersions.filter((v) => kept.includes(v.revision_of!)).map((v) => v.id)] };
}

/** Deletes the removable roots among the jobs; answers those really deleted, in the given order. */
export async function deleteJobs(client: QueryClient, jobs: readonly Job[]): Promise<Job[]> {
  const candidates = jobs.filter(removable).map((job) => job.id);
  const deletedIds = new Set<string>();
  const deletedJobs = () => jobs.filter((job) => deletedIds.has(job.id));
  try {
    for (const slice of chunk(candidates, ID_CHUNK)) {
      const { deleted, bare } = await deleteSlice(slice);
      for (const id of deleted) deletedIds.add(id);
      await cancelSubmitted(bare);
    }
  } catch (error) {
    const deleted = deletedJobs();
    for (const job of deleted) removeJobRow(client, job);
    void client.invalidateQueries({ queryKey: ['jobs'] });
    throw deleted.length > 0 ? new JobsPartlyDeletedError(error, deleted) : error;
  }
  const deleted = deletedJobs();
  for (const job of deleted) removeJobRow(client, job);
  return deleted;
}

export const deleteJobsAtom = atomWithMutation((get) => ({
  mutationKey: mutationKeys.jobs.delete,
  mutationFn: (jobs: readonly Job[]) => deleteJobs(get(queryClientAtom), jobs),
}));
