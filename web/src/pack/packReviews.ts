// The review marks of a pack version (`pack_reviews`): reading them, and the one write, which
// shows at once and is put right by the backend's answer, by a rollback, or by a fresh read
// after the last write of the version settles.
import { queryOptions, useQuery, type QueryClient } from '@tanstack/react-query';
import { useAtomValue } from 'jotai';
import { atomWithMutation, queryClientAtom } from 'jotai-tanstack-query';
import { backendClient } from '../data/backendClient';
import { hasErrorCode } from '../data/backendErrors';
import { mergeCached } from '../data/cacheMerges';
import { mutationKeys } from '../data/mutationKeys';
import { queryKeys } from '../data/queryKeys';
import { fetchAllPages } from '../jobs';
import { isUnreachable } from '../ui/format';

export interface PackReviewMark {
  job_id: string;
  part_id: string;
  /** True checked, false explicitly unchecked, null no own mark. */
  checked: boolean | null;
  checked_at: string | null;
  checked_by: string | null;
  updated_at: string;
}

export interface SetMarkRequest {
  jobId: string;
  partId: string;
  checked: boolean;
}

const reviews = () => backendClient.from('pack_reviews');

export function packReviewsQuery(jobId: string) {
  return queryOptions({
    queryKey: queryKeys.packReviews(jobId),
    queryFn: () =>
      fetchAllPages<PackReviewMark>((from, to) => reviews().select('*').eq('job_id', jobId).order('part_id').range(from, to)),
  });
}

export function usePackReviews(jobId: string | null | undefined, enabled: boolean) {
  const client = useAtomValue(queryClientAtom);
  return useQuery({ ...packReviewsQuery(jobId ?? ''), enabled: Boolean(jobId) && enabled }, client);
}

/** Puts the row in the version's cached list in place of the part's row, or at its end. */
export function upsertMarkInCache(client: QueryClient, row: PackReviewMark): void {
  mergeCached<PackReviewMark[]>(client, queryKeys.packReviews(row.job_id), (list) => {
    if (list === undefined) return list;
    const at = list.findIndex((item) => item.part_id === row.part_id);
    return at < 0 ? [...list, row] : list.map((item, index) => (index === at ? row : item));
  });
}

export function removeMarkFromCache(client: QueryClient, jobId: string, partId: string): void {
  mergeCached<PackReviewMark[]>(client, queryKeys.packReviews(jobId), (list) => (list?.some((item) => item.part_id === partId) ? list.filter((item) => item.part_id !== partId) : list));
}

/** The row shown while the write is under way; re-checking keeps the first check's time and checker. */
export function optimisticMark({ jobId, partId, checked }: SetMarkRequest, previous: PackReviewMark | undefined, now: string): PackReviewMark {
  const kept = checked && previous?.checked === true;
  return {
    job_id: jobId,
    part_id: partId,
    checked,
    checked_by: kept ? previous.checked_by : null,
    checked_at: kept ? previous.checked_at : checked ? now : null,
    updated_at: now,
  };
}

interface MarkContext {
  previous: PackReviewMark | undefined;
}

const isWriteOf = (jobId: string) => (variables: unknown) => (variables as SetMarkRequest | undefined)?.jobId === jobId;

export const setPackMarkAtom = atomWithMutation<PackReviewMark, SetMarkRequest, unknown, MarkContext>((get) => {
  const client = get(queryClientAtom);
  return {
    mutationKey: mutationKeys.packReviews.set,
    onMutate: async (request) => {
      // A read still under way could answer with the list as it was before this write.
      await client.cancelQueries({ queryKey: queryKeys.packReviews(request.jobId) });
      const list = client.getQueryData<PackReviewMark[]>(queryKeys.packReviews(request.jobId));
      const previous = list?.find((row) => row.part_id === request.partId);
      upsertMarkInCache(client, optimisticMark(request, previous, new Date().toISOString()));
      return { previous };
    },
    mutationFn: async ({ jobId, partId, checked }) => {
      const { data, error } = await reviews()
        .upsert({ job_id: jobId, part_id: partId, checked }, { onConflict: 'job_id,part_id' })
        .select('*')
        .single();
      if (error) throw error;
      return data as PackReviewMark;
    },
    onSuccess: (row) => upsertMarkInCache(client, row),
    onError: (_error, request, context) => {
      if (context?.previous) upsertMarkInCache(client, context.previous);
      else removeMarkFromCache(client, request.jobId, request.partId);
    },
    onSettled: (_row, _error, request) => {
      // This write still counts among the pending ones while it settles.
      const pending = client
        .getMutationCache()
        .findAll({ mutationKey: mutationKeys.packReviews.set, status: 'pending' })
        .filter((mutation) => isWriteOf(request.jobId)(mutation.state.variables));
      if (pending.length <= 1) void client.invalidateQueries({ queryKey: queryKeys.packReviews(request.jobId) });
    },
  };
});

/** The text of a failed write; by then its row has been put back. */
export function markErrorText(error: unknown, t: (key: string) => string): string {
  if (isUnreachable(error)) return t('network.unreachable');
  if (hasErrorCode(error, ['42501', '23503'])) return t('pack.mark.refused');
  if (hasErrorCode(error, '23514')) return t('pack.mark.badId');
  return t('pack.mark.failed');
}
