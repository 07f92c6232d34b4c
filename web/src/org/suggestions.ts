// The organisation's pending suggestions: the agents' proposed changes to the pricing library,
// waiting for an administrator. The side menu counts them; the organisation page reviews them.
import { atomWithQuery } from 'jotai-tanstack-query';
import { backendClient } from '../data/backendClient';
import { ERROR_CODES, hasErrorCode } from '../data/backendErrors';
import { queryKeys } from '../data/queryKeys';
import type { OrgSuggestion } from '../data/records';
import { userIdAtom } from '../state/session';

/** The libraries a suggestion may name, in this order. */
export const LIBRARY_KINDS = ['materials', 'parts', 'processes', 'cutting', 'bends', 'holes', 'finishes', 'sheets', 'settings'] as const;
export type LibraryKind = (typeof LIBRARY_KINDS)[number];

export async function fetchPendingSuggestions(): Promise<OrgSuggestion[]> {
  const { data, error } = await backendClient
    .from('org_suggestions')
    .select('*')
    .eq('status', 'pending')
    .order('created_at', { ascending: false });
  if (error) {
    // A backend without the table has no suggestions.
    if (hasErrorCode(error, ERROR_CODES.tableMissing)) return [];
    throw error;
  }
  return ((data ?? []) as OrgSuggestion[]).filter((row) => (LIBRARY_KINDS as readonly string[]).includes(row.library));
}

/** Every pending suggestion of a known library, newest first; only while signed in. */
export const suggestionsAtom = atomWithQuery((get) => ({
  queryKey: queryKeys.suggestions,
  queryFn: fetchPendingSuggestions,
  enabled: get(userIdAtom) !== undefined,
}));
