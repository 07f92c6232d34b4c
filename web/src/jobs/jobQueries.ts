// Reads of the jobs screens: the user's job list, one job, its files, events and question
// rounds, and the bytes of stored files. The change feeds keep them current; nothing polls.
import { queryOptions, useQuery } from '@tanstack/react-query';
import { useAtomValue } from 'jotai';
import { atomWithQuery, queryClientAtom } from 'jotai-tanstack-query';
import { backendClient } from '../data/backendClient';
import { nestVersions, VERSION_SELECT } from '../data/jobModel';
import { queryKeys } from '../data/queryKeys';
import type { Job, JobArtifact, JobEvent, JobListItem, JobQuestion, JobVersion } from '../data/records';
import { ARTIFACTS_BUCKET } from '../data/storage';
import { userIdAtom } from '../state/session';
import { extractArchiveEntry, listArchive, type ArchiveEntry } from '../ui/archives';
import { chunk, fetchAllPages, ID_CHUNK } from './paging';

/** How long stored bytes stay cached after their last user is gone. */
export const ARTIFACT_CACHE_MS = 600_000;
/** The job list holds the newest roots only. */
export const JOB_LIST_LIMIT = 500;

/** The one `jobs` row with that id; an error when there is none. */
export async function fetchJobRow(id: string): Promise<Job> {
  const { data, error } = await backendClient.from('jobs').select('*').eq('id', id).single();
  if (error) throw error;
  return data as Job;
}

/** The versions of the roots, a slice of ids at a time, the slices read in parallel. */
async function fetchVersionsOf(rootIds: readonly string[]): Promise<JobVersion[]> {
  const slices = await Promise.all(
    chunk(rootIds, ID_CHUNK).map((slice) =>
      fetchAllPages<JobVersion>((from, to) =>
        backendClient
          .from('jobs')
          .select(VERSION_SELECT)
          .in('revision_of', slice)
          // Revision numbers may tie; the id makes the order total so pages neither skip nor repeat.
          .order('revision_of')
          .order('revision_no')
          .order('id')
          .range(from, to) as unknown as PromiseLike<{ data: JobVersion[] | null; error: unknown }>,
      ),
    ),
  );
  return slices.flat();
}

export async function fetchJobList(userId: string): Promise<JobListItem[]> {
  const { data, error } = await backendClient
    .from('jobs')
    .select('*')
    .eq('owner_id', userId)
    .is('revision_of', null)
    .order('created_at', { ascending: false })
    .limit(JOB_LIST_LIMIT);
  if (error) throw error;
  const roots = data as Job[];
  return nestVersions(roots, await fetchVersionsOf(roots.map((root) => root.id)));
}

/** The signed-in user's tasks, newest first, each with its versions. */
export const jobsAtom = atomWithQuery((get) => {
  const userId = get(userIdAtom);
  return {
    queryKey: queryKeys.jobs(userId ?? ''),
    queryFn: () => fetchJobList(userId!),
    enabled: userId !== undefined,
  };
});

export function jobQuery(id: string) {
  return queryOptions({
    queryKey: queryKeys.job(id),
    queryFn: async () => {
      const { data, error } = await backendClient.from('jobs').select('*').eq('id', id).maybeSingle();
      if (error) throw error;
      return (data as Job | null) ?? null;
    },
  });
}

export function useJob(id: string | null | undefined, enabled = true) {
  const client = useAtomValue(queryClientAtom);
  return useQuery({ ...jobQuery(id ?? ''), enabled: Boolean(id) && enabled }, client);
}

export function jobArtifactsQuery(id: string) {
  return queryOptions({
    queryKey: queryKeys.jobArtifacts(id),
    queryFn: () =>
      fetchAllPages<JobArtifact>((from, to) =>
        backendClient.from('job_artifacts').select('*').eq('job_id', id).order('created_at').order('id').range(from, to),
      ),
  });
}

export function useJobArtifacts(id: string | null | undefined, enabled = true) {
  const client = useAtomValue(queryClientAtom);
  return useQuery({ ...jobArtifactsQuery(id ?? ''), enabled: Boolean(id) && enabled }, client);
}

/** The bytes of a stored object, fetched once and shared by the viewers, archives and bundles. */
export function artifactBytesQuery(path: string) {
  return queryOptions({
    queryKey: queryKeys.artifactBytes(path),
    queryFn: () => downloadStoredBytes(path),
    staleTime: Infinity,
    gcTime: ARTIFACT_CACHE_MS,
  });
}

/** Downloads a stored object straight from storage. */
export async function downloadStoredBytes(path: string): Promise<Uint8Array> {
  const { data, error } = await backendClient.storage.from(ARTIFACTS_BUCKET).download(path);
  if (error) throw error;
  return new Uint8Array(await data.arrayBuffer());
}

export function useArtifactBytes(path: string | null | undefined, enabled = true) {
  const client = useAtomValue(queryClientAtom);
  return useQuery({ ...artifactBytesQuery(path ?? ''), enabled: Boolean(path) && enabled }, client);
}

// An archive error is final: the archive queries are not retried.
const archiveCacheRules = { staleTime: Infinity, gcTime: ARTIFACT_CACHE_MS, retry: false } as const;

/** The regular files of a stored archive, read from the shared bytes of the archive. */
export function useArchiveEntries(path: string | null | undefined) {
  const client = useAtomValue(queryClientAtom);
  return useQuery(
    {
      queryKey: queryKeys.archiveEntries(path ?? ''),
      queryFn: async () => listArchive(await client.fetchQuery(artifactBytesQuery(path!))),
      ...archiveCacheRules,
      enabled: Boolean(path),
    },
    client,
  );
}

/** The bytes of one entry of a stored archive. */
export function useArchiveEntryBytes(path: string | null | undefined, entry: ArchiveEntry | null | undefined) {
  const client = useAtomValue(queryClientAtom);
  return useQuery(
    {
      queryKey: queryKeys.archiveEntryBytes(path ?? '', entry?.index ?? -1),
      queryFn: async () => extractArchiveEntry(await client.fetchQuery(artifactBytesQuery(path!)), entry!),
      ...archiveCacheRules,
      enabled: Boolean(path) && Boolean(entry),
    },
    client,
  );
}

export function jobEventsQuery(id: string) {
  return queryOptions({
    queryKey: queryKeys.jobEvents(id),
    queryFn: () =>
      fetchAllPages<JobEvent>((from, to) => backendClient.from('job_events').select('*').eq('job_id', id).order('id').range(from, to)),
  });
}

export function useJobEvents(id: string | null | undefined) {
  const client = useAtomValue(queryClientAtom);
  return useQuery({ ...jobEventsQuery(id ?? ''), enabled: Boolean(id) }, client);
}

export function jobQuestionsQuery(id: string) {
  return queryOptions({
    queryKey: queryKeys.jobQuestions(id),
    queryFn: async () => {
      const { data, error } = await backendClient.from('job_questions').select('*').eq('job_id', id).order('round');
      if (error) throw error;
      return data as JobQuestion[];
    },
  });
}

export function useJobQuestions(id: string | null | undefined, options: { refetchOnMount?: boolean | 'always' } = {}) {
  const client = useAtomValue(queryClientAtom);
  return useQuery(
    {
      ...jobQuestionsQuery(id ?? ''),
      enabled: Boolean(id),
      // Only a caller's own choice overrides the cache's default.
      ...(options.refetchOnMount !== undefined ? { refetchOnMount: options.refetchOnMount } : {}),
    },
    client,
  );
}
