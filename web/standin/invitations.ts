// The invitation rule: sign-up needs a code that exists, is not revoked or expired, and has
// uses left. The procedure `invitation_valid` asks it, and sign-up itself enforces it.
import type { Database, Row } from './db';
import { timeMicros } from './values';

export function usableInvitation(db: Database, code: string): Row | undefined {
  const row = db.find('invitations', 'code', code.trim().toUpperCase());
  if (!row || row.revoked_at !== null) return undefined;
  if (typeof row.expires_at === 'string' && timeMicros(row.expires_at)! <= Date.now() * 1000) return undefined;
  return Number(row.uses) < Number(row.max_uses) ? row : undefined;
}

export function invitationUsable(db: Database, code: string): boolean {
  return usableInvitation(db, code) !== undefined;
}
