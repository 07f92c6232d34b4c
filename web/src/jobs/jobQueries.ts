// Reads of the jobs screens: the user's job list, one job, its files, events and question
// rounds. The change feeds keep them current; nothing polls.
import { queryOptions, useQuery } from '@tanstack/react-query';
import { useAtomValue } from 'jotai';
import { atomWithQuery, queryClientAtom } from 'jotai-tanstack-query';
import { backendClient } from '../data/backendClient';
import { nestVersions, VERSION_SELECT } from '../data/jobModel';
import { queryKeys } from '../data/queryKeys';
import type { Job, JobArtifact, JobEvent, JobListItem, JobQuestion, JobVersion } from '../data/records';
import { userIdAtom } from '../state/session';
import { chunk, fetchAllPages, ID_CHUNK } from './paging';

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

export function jobEventsQuery(id: string) {
  return queryOptions({
    queryKey: queryKeys.jobEvents(id),
    queryFn: () =>
      fetchAllPages<JobEvent>((from, to) => backendClient.from('job_events').select('*').eq('job_id', id).order('id').range(from, to)),
  });
}

export function useJobEvents(id: string | null | undefined, enabled = true) {
  const client = useAtomValue(queryClientAtom);
  return useQuery({ ...jobEventsQuery(id ?? ''), enabled: Boolean(id) && enabled }, client);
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
