// Invitation codes: how a code is made and which state a code is in.
import type { Invitation } from '../data/records';
import type { StatusLook } from '../ui/statusLook';

/** Capital letters without I and O, digits 2 to 9: nothing that reads as another character. */
export const INVITE_CODE_ALPHABET = 'ABCDEFGHJKLMNPQRSTUVWXYZ23456789';
export const INVITE_NOTE_MAX = 200;

export type InvitationState = 'active' | 'used' | 'expired' | 'revoked';

/**
 * A code of random characters. 256 is a multiple of the alphabet's 32 characters, so every
 * character is equally likely.
 */
export function makeInviteCode(length = 10, randomBytes: (bytes: Uint8Array) => Uint8Array = (bytes) => crypto.getRandomValues(bytes)): string {
  const bytes = randomBytes(new Uint8Array(length));
  return Array.from(bytes, (byte) => INVITE_CODE_ALPHABET[byte % INVITE_CODE_ALPHABET.length]).join('');
}

export function invitationState(
  invitation: Pick<Invitation, 'revoked_at' | 'expires_at' | 'uses' | 'max_uses'>,
  now: number = Date.now(),
): InvitationState {
  if (invitation.revoked_at) return 'revoked';
  if (invitation.expires_at && new Date(invitation.expires_at).getTime() <= now) return 'expired';
  if (invitation.uses >= invitation.max_uses) return 'used';
  return 'active';
}

export const INVITATION_STATE_LOOK: Readonly<Record<InvitationState, Pick<StatusLook, 'variant'> & { outline: boolean }>> = {
  active: { variant: 'success', outline: false },
  used: { variant: 'neutral', outline: true },
  expired: { variant: 'warning', outline: true },
  revoked: { variant: 'neutral', outline: true },
};
