import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { startStandin, type Standin } from './server';
import { clientOf } from './testing';

let standin: Standin;

beforeAll(async () => {
  standin = await startStandin();
  standin.createUser({ email: 'ada@example.test', password: 'right-password', displayName: 'Ada' });
  standin.createUser({ email: 'root@example.test', password: 'root-password', admin: true });
  standin.seed('invitations', [
    { code: 'GOODCODE01', max_uses: 1 },
    { code: 'REVOKED001', max_uses: 5, revoked_at: '2026-01-01T00:00:00Z' },
    { code: 'EXPIRED001', max_uses: 5, expires_at: '2020-01-01T00:00:00Z' },
  ]);
});
afterAll(() => standin.close());

describe('sign-in', () => {
  it.each([
    ['a wrong password', 'ada@example.test', 'wrong-password'],
    ['an unknown address', 'nobody@example.test', 'right-password'],
  ])('refuses %s with the service\'s text', async (_name, email, password) => {
    const { data, error } = await clientOf(standin).auth.signInWithPassword({ email, password });
    expect(data.session).toBeNull();
    expect(error).toMatchObject({ message: 'Invalid login credentials', status: 400, code: 'invalid_credentials' });
  });

  it('signs in, reads the user, refreshes and signs out', async () => {
    const client = clientOf(standin);
    const { data, error } = await client.auth.signInWithPassword({ email: 'ADA@example.test', password: 'right-password' });
    expect(error).toBeNull();
    expect(data.user).toMatchObject({ email: 'ada@example.test', user_metadata: { display_name: 'Ada' } });
    expect((await client.auth.getUser()).data.user?.id).toBe(data.user!.id);

    const refreshed = await client.auth.refreshSession();
    expect(refreshed.error).toBeNull();
    expect(refreshed.data.session!.refresh_token).not.toBe(data.session!.refresh_token);
    // The old refresh token is spent.
    const again = await clientOf(standin).auth.refreshSession({ refresh_token: data.session!.refresh_token });
    expect(again.error?.code).toBe('refresh_token_not_found');

    const token = refreshed.data.session!.access_token;
    expect((await client.auth.signOut()).error).toBeNull();
    const after = await fetch(`${standin.url}/rest/v1/jobs?select=id`, { headers: { apikey: standin.publishableKey, authorization: `Bearer ${token}` } });
    expect(after.status).toBe(401);
  });

  it('refreshes an expiring session by itself, and refuses an expired token', async () => {
    const brief = await startStandin({ tokenLifetime: 1 });
    brief.createUser({ email: 'short@example.test', password: 'short-password' });
    const client = clientOf(brief);
    const { data } = await client.auth.signInWithPassword({ email: 'short@example.test', password: 'short-password' });
    const first = data.session!.access_token;
    await new Promise((resolve) => setTimeout(resolve, 1100));
    const expired = await fetch(`${brief.url}/rest/v1/jobs?select=id`, { headers: { apikey: brief.publishableKey, authorization: `Bearer ${first}` } });
    const refreshed = (await client.auth.getSession()).data.session;
    await brief.close();
    expect(expired.status).toBe(401);
    expect(refreshed?.access_token).not.toBe(first);
    expect(brief.calls('auth', 'token').map((entry) => entry.query.get('grant_type'))).toEqual(['password', 'refresh_token']);
  });

  it('carries the administrator role in the application metadata', async () => {
    const { data } = await clientOf(standin).auth.signInWithPassword({ email: 'root@example.test', password: 'root-password' });
    expect(data.user?.app_metadata.role).toBe('admin');
  });
});

describe('sign-up', () => {
  it('makes an account with its data and profile, and spends a use of the invitation', async () => {
    const client = clientOf(standin);
    const { data, error } = await client.auth.signUp({
      email: 'new@example.test',
      password: 'new-password',
      options: { data: { display_name: 'Newcomer', invite_code: 'GOODCODE01' } },
    });
    expect(error).toBeNull();
    expect(data.session).not.toBeNull();
    expect(data.user?.user_metadata).toEqual({ display_name: 'Newcomer', invite_code: 'GOODCODE01' });
    const profile = await client.from('profiles').select('id, display_name').single();
    expect(profile.data).toEqual({ id: data.user!.id, display_name: 'Newcomer' });
    expect(standin.db.find('invitations', 'code', 'GOODCODE01')?.uses).toBe(1);
  });

  it.each([
    ['a used-up invitation', 'GOODCODE01'],
    ['a revoked invitation', 'REVOKED001'],
    ['an expired invitation', 'EXPIRED001'],
    ['an unknown invitation', 'NOSUCHCODE'],
    ['no invitation', undefined],
  ])('refuses %s on sign-up itself', async (_name, code) => {
    const { data, error } = await clientOf(standin).auth.signUp({ email: `x-${code}@example.test`, password: 'some-password', options: { data: { invite_code: code } } });
    expect(data.user).toBeNull();
    expect(error?.message).toBe('Database error saving new user');
  });

  it('answers whether an invitation is usable to a visitor', async () => {
    const client = clientOf(standin);
    standin.seed('invitations', { code: 'OPENCODE01', max_uses: 2 });
    expect((await client.rpc('invitation_valid', { p_code: 'OPENCODE01' })).data).toBe(true);
    expect((await client.rpc('invitation_valid', { p_code: 'REVOKED001' })).data).toBe(false);
  });

  it.each([
    ['an object', { toString: 1 }],
    ['an object with a usable code inside', { code: 'OPENCODE02' }],
    ['an array holding a usable code', ['OPENCODE02']],
  ])('answers an invitation code sent as %s as a bad value, on sign-up and when asked', async (_name, code) => {
    if (!standin.db.find('invitations', 'code', 'OPENCODE02')) standin.seed('invitations', { code: 'OPENCODE02', max_uses: 2 });
    const signUp = await clientOf(standin).auth.signUp({ email: `odd-${JSON.stringify(code).length}@example.test`, password: 'some-password', options: { data: { invite_code: code } } });
    expect(signUp.data.user).toBeNull();
    expect(signUp.error).toMatchObject({ status: 400, code: 'validation_failed' });
    const asked = await clientOf(standin).rpc('invitation_valid', { p_code: code });
    expect(asked.status).toBe(400);
    expect(asked.error).toMatchObject({ code: '22P02', message: expect.stringMatching(/^invalid input syntax for type text/) });
  });

  it('waits for the address to be confirmed when the backend asks for it', async () => {
    const confirming = await startStandin({ confirmEmail: true });
    confirming.seed('invitations', { code: 'CONFIRM001', max_uses: 1 });
    const { data, error } = await clientOf(confirming).auth.signUp({ email: 'c@example.test', password: 'some-password', options: { data: { invite_code: 'CONFIRM001' } } });
    await confirming.close();
    expect(error).toBeNull();
    expect(data.session).toBeNull();
    expect(data.user?.email).toBe('c@example.test');
  });

  it.each([
    ['makes the first account an administrator when asked to (the trial)', { firstAccountAdmin: true }, ['admin', undefined]],
    ['makes no administrator otherwise', {}, [undefined, undefined]],
  ])('%s', async (_name, options, roles) => {
    const fresh = await startStandin(options);
    fresh.seed('invitations', { code: 'FIRST00001', max_uses: 5 });
    const made: { role: unknown; writesSettings: boolean }[] = [];
    for (const email of ['first@example.test', 'second@example.test']) {
      const client = clientOf(fresh);
      const { data } = await client.auth.signUp({ email, password: 'some-password', options: { data: { invite_code: 'FIRST00001' } } });
      // The role is what the rules go by, not only what the token says.
      const { error } = await client.rpc('org_set_company', { p_company: { name: email } });
      made.push({ role: data.user?.app_metadata.role, writesSettings: error === null });
    }
    await fresh.close();
    expect(made).toEqual(roles.map((role) => ({ role, writesSettings: role === 'admin' })));
  });

  it('refuses an address already registered', async () => {
    standin.seed('invitations', { code: 'TWICE00001', max_uses: 5 });
    const { error } = await clientOf(standin).auth.signUp({ email: 'ada@example.test', password: 'some-password', options: { data: { invite_code: 'TWICE00001' } } });
    expect(error?.code).toBe('user_already_exists');
  });
});

describe('keys', () => {
  it.each([
    ['no key', {}, 'No API key found in request'],
    ['a wrong key', { apikey: 'sb_publishable_wrong' }, 'Invalid API key'],
  ])('refuses a request with %s', async (_name, headers, message) => {
    const res = await fetch(`${standin.url}/rest/v1/jobs`, { headers });
    expect(res.status).toBe(401);
    expect((await res.json()).message).toBe(message);
  });
});
