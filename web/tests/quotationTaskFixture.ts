// A quotation task with an agent's R1, for the tests that save hand-made versions of it against
// the stand-in, and the calls of such a save that those tests make fail.
import type { CallMatch } from '../standin/faults';
import type { Standin } from '../standin/server';
import type { Job } from '../src/data/records';
import { seedJob } from './jobsBackend';

/** Seeds a succeeded quotation task of `owner` whose R1, its last number handed out, succeeded. */
export function seedQuotationTask(standin: Standin, owner: string): { root: Job; r1: Job } {
  const root = seedJob(standin, owner, { status: 'succeeded', builtin_agent: 'tavelo', last_revision_no: 1 }) as unknown as Job;
  const r1 = seedJob(standin, owner, { revision_of: root.id, revision_no: 1, revision_kind: 'agent', status: 'succeeded', builtin_agent: 'tavelo' }) as unknown as Job;
  return { root, r1 };
}

export const BUCKET = 'job-artifacts';
export const CREATE: CallMatch = { area: 'rest', path: 'rpc/create_manual_revision' };
export const FINISH: CallMatch = { area: 'rest', path: 'rpc/finish_manual_revision' };
export const UPLOAD: CallMatch = { area: 'storage', method: 'POST', path: /^object\/job-artifacts\/.*\/revision\// };
export const DELETE_ROW: CallMatch = { area: 'rest', method: 'DELETE', path: 'jobs' };
export const SERVER_DOWN = { status: 500, body: { code: 'XX000', details: null, hint: null, message: 'server down' } };
export const STORAGE_DOWN = { status: 400, body: { statusCode: '500', error: 'internal', message: 'disk full' } };
