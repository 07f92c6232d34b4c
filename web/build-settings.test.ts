import { describe, expect, test } from 'vitest';
import { STANDIN_PUBLISHABLE_KEY, STANDIN_URL, backendSettings, checkPublishableKey } from './build-settings.ts';

const jwt = (payload: object) =>
  ['{"alg":"HS256","typ":"JWT"}', JSON.stringify(payload)].map((part) => Buffer.from(part).toString('base64url')).join('.') + '.sig';

describe('backend build settings', () => {
  test('without settings the build points at the local stand-in', () => {
    expect(backendSettings({})).toEqual({ url: STANDIN_URL, publishableKey: STANDIN_PUBLISHABLE_KEY });
    expect(STANDIN_PUBLISHABLE_KEY).toHaveLength(46);
    expect(backendSettings({ VITE_BACKEND_URL: ' ' }).url).toBe(STANDIN_URL);
  });

  test('given settings win; a key set to empty stays missing', () => {
    const key = 'sb_publishable_' + 'x'.repeat(31);
    expect(backendSettings({ VITE_BACKEND_URL: 'https://p.example.test', VITE_BACKEND_KEY: key })).toEqual({
      url: 'https://p.example.test',
      publishableKey: key,
    });
    expect(backendSettings({ VITE_BACKEND_KEY: '' }).publishableKey).toBe('');
  });

  test.each([
    ['a secret key', 'sb_secret_' + 'x'.repeat(31)],
    ['a service-role JWT', jwt({ role: 'service_role', iss: 'supabase' })],
    ['a JWT without a role', jwt({ iss: 'supabase' })],
  ])('refuses %s', (_name, key) => {
    expect(checkPublishableKey(key)).not.toBeNull();
    expect(() => backendSettings({ VITE_BACKEND_KEY: key })).toThrow(/VITE_BACKEND_KEY refused/);
  });

  test.each([
    ['a publishable key', 'sb_publishable_' + 'x'.repeat(31)],
    ['an anon JWT', jwt({ role: 'anon' })],
  ])('accepts %s', (_name, key) => {
    expect(checkPublishableKey(key)).toBeNull();
  });
});
