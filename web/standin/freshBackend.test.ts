// What a stand-in holds before anyone has written, as the backend's own set-up leaves it.
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { startStandin, type Standin } from './server';
import { signedIn } from './testing';

let standin: Standin;

beforeAll(async () => {
  standin = await startStandin();
});
afterAll(() => standin.close());

describe('a fresh stand-in', () => {
  it('has the organisation settings row, read by members and written by administrators', async () => {
    const member = await signedIn(standin);
    const read = await member.client.from('org_settings').select('company, pricing, updated_by').maybeSingle();
    expect(read).toMatchObject({ error: null, data: { company: {}, pricing: {}, updated_by: null } });

    const admin = await signedIn(standin, { admin: true });
    expect((await admin.client.rpc('org_set_company', { p_company: { name: 'Vorn' } })).error).toBeNull();
    expect(standin.db.rows('org_settings')).toEqual([expect.objectContaining({ id: 1, company: { name: 'Vorn' }, updated_by: admin.userId })]);
  });
});
