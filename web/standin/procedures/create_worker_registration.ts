import { randomInt } from 'node:crypto';
import { later } from '../workerRequests';
import { defineProcedure, requireUser } from './procedure';

/** A code lives this long; it works once. */
export const REGISTRATION_TTL_MS = 15 * 60_000;
/** No 0, O, 1 or I: the code is read off a screen and typed. */
const CODE_ALPHABET = 'ABCDEFGHJKLMNPQRSTUVWXYZ23456789';

/** A one-time code with which a new worker registers for the caller. */
export default defineProcedure({
  name: 'create_worker_registration',
  args: ['p_name'],
  run: ({ p_name }, ctx) => {
    const ownerId = requireUser(ctx);
    const code = Array.from({ length: 10 }, () => CODE_ALPHABET[randomInt(CODE_ALPHABET.length)]).join('');
    const name = typeof p_name === 'string' && p_name.trim() !== '' ? p_name.trim() : null;
    const row = ctx.db.insert('worker_registrations', { code, owner_id: ownerId, name, expires_at: later(REGISTRATION_TTL_MS) });
    return [{ code: row.code, expires_at: row.expires_at }];
  },
});
