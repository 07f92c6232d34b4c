import { afterEach, expect, test, vi } from 'vitest';

afterEach(() => {
  vi.restoreAllMocks();
  vi.doUnmock('./backendSettings');
  vi.resetModules();
});

async function loadClientWithKey(key: string) {
  vi.resetModules();
  vi.doMock('./backendSettings', async (importOriginal) => ({
    ...(await importOriginal<typeof import('./backendSettings')>()),
    BACKEND_PUBLISHABLE_KEY: key,
    backendConfigured: key !== '',
  }));
  const warn = vi.spyOn(console, 'warn').mockImplementation(() => undefined);
  const module = await import('./backendClient');
  return { ...module, warn };
}

test('without a publishable key the client is still made and one "[corvane]" warning names the settings', async () => {
  const { backendClient, warn } = await loadClientWithKey('');
  expect(backendClient.auth).toBeDefined();
  const ours = warn.mock.calls.filter(([text]) => String(text).startsWith('[corvane]'));
  expect(ours).toHaveLength(1);
  expect(String(ours[0]![0])).toMatch(/VITE_BACKEND_URL.*VITE_BACKEND_KEY.*\.env/);
});

test('with a key there is no warning', async () => {
  const { warn } = await loadClientWithKey('sb_publishable_' + 'k'.repeat(31));
  expect(warn.mock.calls.filter(([text]) => String(text).startsWith('[corvane]'))).toHaveLength(0);
});
