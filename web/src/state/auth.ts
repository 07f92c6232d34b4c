// Sign-in, sign-up, sign-out and the profile update, as mutations of the shared cache. The
// auth mutations carry a password: they get no cache time, so it does not stay behind. The
// sign-in page draws them, so they load the backend client when they run.
import { atomWithMutation, queryClientAtom } from 'jotai-tanstack-query';
import { loadBackendClient } from '../data/loadBackendClient';
import { mutationKeys } from '../data/mutationKeys';
import { queryKeys } from '../data/queryKeys';
import type { Profile } from '../data/records';
import { PROFILE_COLUMNS, userIdAtom } from './session';

/** The invitation code was refused before any account was made. */
export class InvalidInviteError extends Error {
  constructor() {
    super();
    this.name = 'InvalidInviteError';
  }
}

/** The profile update changed no row: the user's profile is missing or not theirs to change. */
export class ProfileNotUpdatedError extends Error {
  constructor() {
    super('the profile update changed no row');
    this.name = 'ProfileNotUpdatedError';
  }
}

export interface SignInInput {
  email: string;
  password: string;
}

export interface SignUpInput extends SignInInput {
  displayName: string;
  /** Already trimmed and upper-cased by the sign-in page. */
  inviteCode: string;
}

export type ProfilePatch = Partial<Pick<Profile, 'display_name' | 'locale'>>;

export const signInAtom = atomWithMutation(() => ({
  mutationKey: mutationKeys.auth.signIn,
  gcTime: 0,
  mutationFn: async ({ email, password }: SignInInput) => {
    const client = await loadBackendClient();
    const { data, error } = await client.auth.signInWithPassword({ email, password });
    if (error) throw error;
    return data;
  },
}));

export const signUpAtom = atomWithMutation(() => ({
  mutationKey: mutationKeys.auth.signUp,
  gcTime: 0,
  mutationFn: async ({ email, password, displayName, inviteCode }: SignUpInput) => {
    const client = await loadBackendClient();
    const check = await client.rpc('invitation_valid', { p_code: inviteCode });
    if (check.error) throw check.error;
    if (check.data !== true) throw new InvalidInviteError();
    const { data, error } = await client.auth.signUp({
      email,
      password,
      options: { data: { ...(displayName ? { display_name: displayName } : {}), invite_code: inviteCode } },
    });
    if (error) throw error;
    return data;
  },
}));

export const signOutAtom = atomWithMutation((get) => ({
  mutationKey: mutationKeys.auth.signOut,
  gcTime: 0,
  mutationFn: async () => {
    const client = await loadBackendClient();
    const { error } = await client.auth.signOut();
    if (error) throw error;
  },
  onSuccess: () => get(queryClientAtom).clear(),
}));

export const updateProfileAtom = atomWithMutation((get) => ({
  mutationKey: mutationKeys.profile.update,
  mutationFn: async (patch: ProfilePatch) => {
    const userId = get(userIdAtom);
    if (!userId) throw new Error('not signed in');
    const client = await loadBackendClient();
    const { data, error } = await client.from('profiles').update(patch).eq('id', userId).select(PROFILE_COLUMNS).maybeSingle();
    if (error) throw error;
    if (!data) throw new ProfileNotUpdatedError();
    return data as Profile;
  },
  onSuccess: (profile: Profile) => get(queryClientAtom).setQueryData(queryKeys.profile(profile.id), profile),
}));
