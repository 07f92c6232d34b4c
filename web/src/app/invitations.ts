// The administrators' invitation codes: the list, creating a code and revoking one.
import { atomWithMutation, atomWithQuery, queryClientAtom } from 'jotai-tanstack-query';
import { backendClient } from '../data/backendClient';
import { mutationKeys } from '../data/mutationKeys';
import { queryKeys } from '../data/queryKeys';
import type { Invitation } from '../data/records';
import { isAdminAtom } from '../state/session';
import { makeInviteCode } from './inviteCodes';

const INVITATION_COLUMNS = 'code, note, max_uses, uses, expires_at, revoked_at, created_at';
const DAY_MS = 86_400_000;

export interface NewInvitation {
  note: string;
  maxUses: number;
  /** Days until the code expires, or null for a code that never does. */
  validDays: number | null;
}

/** The revoke matched no row: the code is gone or not the caller's to change. */
export class InvitationNotRevokedError extends Error {
  constructor(code: string) {
    super(`the invitation ${code} was not revoked`);
    this.name = 'InvitationNotRevokedError';
  }
}

export async function fetchInvitations(): Promise<Invitation[]> {
  const { data, error } = await backendClient.from('invitations').select(INVITATION_COLUMNS).order('created_at', { ascending: false });
  if (error) throw error;
  return data as Invitation[];
}

/** Inserts a new code and answers it. A code that exists already fails as the backend says; it is not tried again. */
export async function createInvitation({ note, maxUses, validDays }: NewInvitation, now: number = Date.now()): Promise<string> {
  const code = makeInviteCode();
  const { error } = await backendClient.from('invitations').insert({
    code,
    note: note.trim() || null,
    max_uses: maxUses,
    expires_at: validDays === null ? null : new Date(now + validDays * DAY_MS).toISOString(),
  });
  if (error) throw error;
  return code;
}

export async function revokeInvitation(code: string, now: number = Date.now()): Promise<void> {
  const { data, error } = await backendClient
    .from('invitations')
    .update({ revoked_at: new Date(now).toISOString() })
    .eq('code', code)
    .select('code');
  if (error) throw error;
  if (data.length === 0) throw new InvitationNotRevokedError(code);
}

export const invitationsAtom = atomWithQuery((get) => ({
  queryKey: queryKeys.invitations,
  queryFn: fetchInvitations,
  enabled: get(isAdminAtom),
}));

export const createInvitationAtom = atomWithMutation((get) => ({
  mutationKey: mutationKeys.invitations.create,
  mutationFn: (input: NewInvitation) => createInvitation(input),
  onSuccess: () => get(queryClientAtom).invalidateQueries({ queryKey: queryKeys.invitations }),
}));

export const revokeInvitationAtom = atomWithMutation((get) => ({
  mutationKey: mutationKeys.invitations.revoke,
  mutationFn: (code: string) => revokeInvitation(code),
  onSuccess: () => get(queryClientAtom).invalidateQueries({ queryKey: queryKeys.invitations }),
}));
