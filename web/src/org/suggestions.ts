// The organisation's pending suggestions: the agents' proposed changes to the pricing library,
// waiting for an administrator. The side menu counts them; the organisation page reviews them.
import type { QueryClient } from '@tanstack/react-query';
import { atomWithMutation, atomWithQuery, queryClientAtom } from 'jotai-tanstack-query';
import { backendClient } from '../data/backendClient';
import { ERROR_CODES, hasErrorCode } from '../data/backendErrors';
import { mutationKeys } from '../data/mutationKeys';
import { queryKeys } from '../data/queryKeys';
import type { Json, OrgSuggestion } from '../data/records';
import { fetchAllPages } from '../jobs';
import { LIBRARY_KINDS } from '../quote/libraryKinds';
import { userIdAtom } from '../state/session';

export async function fetchPendingSuggestions(): Promise<OrgSuggestion[]> {
  let rows: OrgSuggestion[];
  try {
    rows = await fetchAllPages<OrgSuggestion>((from, to) =>
      backendClient
        .from('org_suggestions')
        .select('*')
        .eq('status', 'pending')
        // Suggestions of one import share their time; the id makes the order total so pages neither skip nor repeat.
        .order('created_at', { ascending: false })
        .order('id')
        .range(from, to),
    );
  } catch (error) {
    // A backend without the table has no suggestions.
    if (hasErrorCode(error, ERROR_CODES.tableMissing)) return [];
    throw error;
  }
  return rows.filter((row) => (LIBRARY_KINDS as readonly string[]).includes(row.library));
}

/** Every pending suggestion of a known library, newest first; only while signed in. */
export const suggestionsAtom = atomWithQuery((get) => ({
  queryKey: queryKeys.suggestions,
  queryFn: fetchPendingSuggestions,
  enabled: get(userIdAtom) !== undefined,
}));

export interface SuggestionReview {
  ids: readonly string[];
  approve: boolean;
  /** Suggestion id → the entry to store instead of the proposed one. */
  corrected?: ReadonlyMap<string, Json>;
  /** The ids among `ids` of suggestions that delete an entry. */
  deletions?: readonly string[];
}

async function call(name: string, args: Record<string, unknown>): Promise<void> {
  const { error } = await backendClient.rpc(name, args);
  if (error) throw error;
}

/**
 * Rejects or approves suggestions. Deletions are approved first, so that an entry whose name an
 * added or changed one takes is gone before that one arrives; then the corrected ones, one by one
 * with their corrected entry; then the rest together. The first failing call ends the review;
 * what went through stays.
 */
export async function reviewSuggestions(client: QueryClient, { ids, approve, corrected = new Map(), deletions = [] }: SuggestionReview): Promise<void> {
  try {
    if (!approve) {
      await call('reject_suggestions', { p_ids: ids });
      return;
    }
    const isCorrected = (id: string) => corrected.has(id);
    const deleting = new Set(deletions);
    const first = ids.filter((id) => deleting.has(id) && !isCorrected(id));
    if (first.length > 0) await call('approve_suggestions', { p_ids: first });
    for (const id of ids.filter(isCorrected)) await call('approve_suggestion', { p_id: id, p_item: corrected.get(id) });
    const rest = ids.filter((id) => !deleting.has(id) && !isCorrected(id));
    if (rest.length > 0) await call('approve_suggestions', { p_ids: rest });
  } finally {
    void client.invalidateQueries({ queryKey: queryKeys.suggestions, exact: true });
    void client.invalidateQueries({ queryKey: queryKeys.orgSettings, exact: true });
  }
}

export const reviewSuggestionsAtom = atomWithMutation((get) => ({
  mutationKey: mutationKeys.suggestions.review,
  mutationFn: (review: SuggestionReview) => reviewSuggestions(get(queryClientAtom), review),
}));
