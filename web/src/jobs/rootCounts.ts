// How many roots the backend holds, by status, once the job list holds as many as it reads (the
// newest 500): the list alone would then count only what it read, without a word. Each status
// is counted by the backend (a count of the rows, none of them sent).
import { useQuery } from '@tanstack/react-query';
import { useAtomValue } from 'jotai';
import { queryClientAtom } from 'jotai-tanstack-query';
import { useEffect, useRef } from 'react';
import { backendClient } from '../data/backendClient';
import { queryKeys } from '../data/queryKeys';
import type { JobListItem, JobStatus } from '../data/records';
import { userIdAtom } from '../state/session';
import { JOB_LIST_LIMIT } from './jobQueries';

export type RootCounts = Readonly<Record<JobStatus, number>>;

const STATUSES: readonly JobStatus[] = ['draft', 'queued', 'claimed', 'running', 'succeeded', 'failed', 'cancelled'];

export async function fetchRootCounts(userId: string): Promise<RootCounts> {
  const counts = await Promise.all(
    STATUSES.map(async (status) => {
      const { count, error } = await backendClient
        .from('jobs')
        .select('id', { count: 'exact', head: true })
        .eq('owner_id', userId)
        .is('revision_of', null)
        .eq('status', status);
      if (error) throw error;
      return [status, count ?? 0] as const;
    }),
  );
  return Object.fromEntries(counts) as RootCounts;
}

/**
 * The backend's counts while the list may leave roots out, kept as current as the list: every
 * change the list takes reads them again. Null while the list holds every root, and until read.
 */
export function useRootCounts(list: { data?: readonly JobListItem[]; dataUpdatedAt: number }): RootCounts | null {
  const client = useAtomValue(queryClientAtom);
  const userId = useAtomValue(userIdAtom) ?? '';
  const full = (list.data?.length ?? 0) >= JOB_LIST_LIMIT;
  const counts = useQuery({ queryKey: queryKeys.rootCounts(userId), queryFn: () => fetchRootCounts(userId), enabled: full && userId !== '' }, client);
  const seen = useRef(list.dataUpdatedAt);
  useEffect(() => {
    if (seen.current === list.dataUpdatedAt) return;
    seen.current = list.dataUpdatedAt;
    if (full) void client.invalidateQueries({ queryKey: queryKeys.rootCounts(userId), exact: true });
  }, [full, list.dataUpdatedAt, client, userId]);
  return full ? (counts.data ?? null) : null;
}

/** Roots in the statuses (null: all), counted by the backend when it has counted them, else in the list. */
export function rootCount(statuses: readonly JobStatus[] | null, jobs: readonly JobListItem[], counts: RootCounts | null): number {
  if (counts) return (statuses ?? STATUSES).reduce((sum, status) => sum + counts[status], 0);
  return statuses === null ? jobs.length : jobs.filter((job) => statuses.includes(job.status)).length;
}
