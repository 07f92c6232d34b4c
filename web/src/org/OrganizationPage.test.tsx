// The organisation page against the stand-in: what members and administrators see, the company
// profile's save, and the two header actions of the data-import agent.
import { focusManager } from '@tanstack/react-query';
import { act, fireEvent, waitFor } from '@testing-library/react';
import { afterEach, describe, expect, test, vi } from 'vitest';
import { renderOrganizationPage } from '../../tests/organizationPage';
import { standinBackend } from '../../tests/standinBackend';

vi.mock('../data/backendClient', async () => (await import('../../tests/standinBackend')).standinBackendModule());
const { showToast } = vi.hoisted(() => ({ showToast: vi.fn() }));
vi.mock('@siemens/ix-react', async (original) => ({ ...(await original<object>()), showToast }));
// Decoding and drawing images needs a real browser; the logo's own tests cover the fitting.
const { fitLogo } = vi.hoisted(() => ({ fitLogo: vi.fn() }));
vi.mock('./logo', async (original) => ({ ...(await original<object>()), fitLogo }));

const { backendClient, standin } = await standinBackend();
const { localIsoDate } = await import('../ui/format');
const { translator } = await import('../i18n/translator');
const { OrganizationPage } = await import('./OrganizationPage');
const { LogoTooLargeError } = await import('./logo');

const t = (key: string, options?: Record<string, unknown>) => translator.t(key, options);

standin.seed('builtin_agents', [{ id: 'data-import', name: { 'zh-CN': '数据导入', en: 'Data import' }, default_effort: 'medium', efforts: ['medium'] }]);
const importAgent = () => standin.db.find('builtin_agents', 'id', 'data-import')!;

afterEach(() => {
  standin.faults.clear();
  showToast.mockClear();
  standin.db.update('builtin_agents', importAgent(), { enabled: true });
});

function resetSettings(company?: Record<string, string>) {
  for (const row of [...standin.db.rows('org_settings')]) standin.db.delete('org_settings', row);
  if (company) standin.seed('org_settings', { id: 1, company, pricing: {}, updated_at: '2026-03-01T08:00:00Z' });
}

// The library panels have tests of their own; without them the page renders in a fraction of the time.
const PageWithoutLibraries = () => <OrganizationPage slots={{}} />;
const renderPage = (options?: { admin?: boolean }) => renderOrganizationPage({ standin, backendClient, OrganizationPage: PageWithoutLibraries }, options);

const byId = (id: string) => document.getElementById(id);
const el = (id: string) => {
  const found = byId(id);
  if (!found) throw new Error(`no element #${id}`);
  return found as HTMLElement & { disabled?: boolean };
};
const shown = (id: string) => waitFor(() => el(id));
const click = (id: string) => act(() => void fireEvent.click(el(id)));
const type = (id: string, value: string) => act(() => void el(id).dispatchEvent(new CustomEvent('valueChange', { detail: value, bubbles: true })));

describe('the organisation page', () => {
  test('a member sees the profile read-only with the read-only bar, and can still start a library check', async () => {
    resetSettings({ name: 'Vorn 钣金', phone: '0571-1234' });
    const router = await renderPage();
    await shown('org-company');
    expect(el('org-read-only').textContent).toContain(t('org.readOnly'));
    expect(el('org-company-name').textContent).toBe('Vorn 钣金');
    expect(el('org-company-email').textContent).toBe('—');
    expect(el('org-company-logo').textContent).toBe(t('settings.logoNone'));
    for (const id of ['org-company-save', 'org-company-logo-upload', 'org-company-logo-remove']) expect(byId(id)).toBeNull();
    expect(el('org-updated').textContent).toContain(t('org.updated', { at: '' }).trim());

    await shown('org-check-libraries');
    await click('org-check-libraries');
    await waitFor(() => expect(router.state.location.pathname).toMatch(/^\/jobs\/[0-9a-f-]{36}$/));
    const job = standin.db.find('jobs', 'id', router.state.location.pathname.slice('/jobs/'.length))!;
    expect(job).toMatchObject({
      title: `数据导入 ${localIsoDate()}`,
      instructions: '',
      engine: null,
      target_worker_id: null,
      builtin_agent: 'data-import',
      options: { effort: 'medium', locale: 'zh-CN', ask_wait_minutes: 30 },
      priority: 0,
      status: 'queued',
    });
  });

  test('"Import from files" opens the new-job page with the agent chosen; a failed check shows its toast', async () => {
    resetSettings({ name: 'Vorn' });
    const router = await renderPage();
    standin.faults.failOn({ path: 'jobs', method: 'POST' }, { status: 400, body: { code: '42501', message: 'refused' } });
    await shown('org-check-libraries');
    await click('org-check-libraries');
    await waitFor(() => expect(showToast).toHaveBeenCalledWith(expect.objectContaining({ type: 'error', title: t('org.checkFailed') })));
    expect(router.state.location.pathname).toBe('/organization');
    await click('org-import-files');
    expect(`${router.state.location.pathname}${router.state.location.search}`).toBe('/jobs/new?agent=data-import');
  });

  test('without an enabled data-import agent the header has no actions', async () => {
    standin.db.update('builtin_agents', importAgent(), { enabled: false });
    resetSettings({ name: 'Vorn' });
    await renderPage();
    await shown('org-company');
    await act(() => new Promise((resolve) => setTimeout(resolve, 100)));
    expect(byId('org-import-files')).toBeNull();
    expect(byId('org-check-libraries')).toBeNull();
  });

  test('without a settings row only the header shows; unreadable settings show the alarm bar and no panels', async () => {
    resetSettings();
    await renderPage({ admin: true });
    await shown('org-check-libraries');
    await act(() => new Promise((resolve) => setTimeout(resolve, 100)));
    expect(byId('org-company')).toBeNull();
    expect(byId('org-updated')).toBeNull();
    expect(byId('org-read-only')).toBeNull();
    document.body.innerHTML = '';

    standin.faults.failOn({ path: 'org_settings', method: 'GET' }, { status: 500, body: { code: 'XX000', message: 'down' } });
    await renderPage({ admin: true });
    expect((await shown('org-load-failed')).textContent).toContain(t('org.loadFailed'));
    expect(byId('org-company')).toBeNull();
  });

  test('a refetch that fails after a good read keeps the panels and their unsaved edits, and says they show what was read last until a read succeeds again', async () => {
    resetSettings({ name: 'Vorn' });
    await renderPage({ admin: true });
    await shown('org-company');
    type('org-company-name', 'Vorn 钣金 (unsaved)');
    // The window coming back into focus refetches, as it does in the program.
    const refocus = () => act(() => {
      focusManager.setFocused(false);
      focusManager.setFocused(true);
    });
    standin.faults.failOn({ path: 'org_settings', method: 'GET' }, { status: 500, body: { code: 'XX000', message: 'down' } });
    try {
      await refocus();
      expect((await shown('org-settings-stale')).textContent).toMatch(/Showing what was last read|读取的内容/);
      expect(byId('org-load-failed')).toBeNull();
      expect(el('org-panels').hidden).toBe(false);
      expect((el('org-company-name') as HTMLElement & { value?: string }).value).toBe('Vorn 钣金 (unsaved)');
      await refocus();
      await waitFor(() => expect(byId('org-settings-stale')).toBeNull());
      expect((el('org-company-name') as HTMLElement & { value?: string }).value).toBe('Vorn 钣金 (unsaved)');
    } finally {
      focusManager.setFocused(undefined);
    }
  });

  test('an administrator saves the tidied profile: a field of only spaces is removed, the others trimmed', async () => {
    resetSettings({ name: 'Vorn', phone: '0571-1234' });
    await renderPage({ admin: true });
    await shown('org-company-save');
    expect(el('org-company-save').disabled).toBe(true);
    await type('org-company-phone', '   ');
    await type('org-company-address', '  杭州市 ');
    await waitFor(() => expect(el('org-company-save').disabled).toBe(false));
    await click('org-company-save');
    await waitFor(() => expect(showToast).toHaveBeenCalledWith(expect.objectContaining({ type: 'success', message: t('settings.saved') })));
    expect(standin.db.find('org_settings', 'id', 1)!.company).toEqual({ name: 'Vorn', address: '杭州市' });
    // The answered row is now the stored profile: nothing left to save.
    await waitFor(() => expect(el('org-company-save').disabled).toBe(true));
  });

  test('the name and the line of business hold 200 characters, however many UTF-16 units they take; other fields have no limit', async () => {
    resetSettings({ name: 'Vorn' });
    await renderPage({ admin: true });
    await shown('org-company-save');
    const typed = { name: '𠮷'.repeat(250), business: `${'钣'.repeat(199)}𠮷𠮷`, address: 'a'.repeat(300) };
    const kept = { name: '𠮷'.repeat(200), business: `${'钣'.repeat(199)}𠮷`, address: 'a'.repeat(300) };
    for (const [field, text] of Object.entries(typed)) await type(`org-company-${field}`, text);
    for (const [field, text] of Object.entries(kept)) expect((el(`org-company-${field}`) as HTMLElement & { value?: string }).value).toBe(text);
    await click('org-company-save');
    await waitFor(() => expect(standin.db.find('org_settings', 'id', 1)!.company).toEqual(kept));
  });

  test('a failed save keeps the working copy for another try', async () => {
    resetSettings({ name: 'Vorn' });
    await renderPage({ admin: true });
    await shown('org-company-save');
    standin.faults.failOn({ path: 'rpc/org_set_company' }, { status: 500, body: { code: 'XX000', message: 'down' } });
    await type('org-company-name', 'Vorn Ltd');
    await click('org-company-save');
    await waitFor(() => expect(showToast).toHaveBeenCalledWith(expect.objectContaining({ type: 'error', title: t('common.error') })));
    expect(standin.db.find('org_settings', 'id', 1)!.company).toEqual({ name: 'Vorn' });
    await waitFor(() => expect(el('org-company-save').disabled).toBe(false));
    expect((el('org-company-name') as HTMLElement & { value?: string }).value).toBe('Vorn Ltd');
  });

  test('a chosen logo goes through the fitting; a failure keeps the former logo and names the file', async () => {
    resetSettings({ name: 'Vorn', logo: 'data:image/png;base64,OLD' });
    await renderPage({ admin: true });
    await shown('org-company-logo-upload');
    // Async, so that the act scope is open when the fitting's answer comes back.
    const choose = (name: string) =>
      act(async () => {
        const input = el('org-company-logo-file') as HTMLInputElement;
        Object.defineProperty(input, 'files', { configurable: true, value: [new File(['x'], name, { type: 'image/png' })] });
        fireEvent.change(input);
      });
    const logoSource = () => el('org-company-logo').getAttribute('src');

    fitLogo.mockRejectedValueOnce(new LogoTooLargeError());
    await choose('photo.png');
    await waitFor(() => expect(showToast).toHaveBeenLastCalledWith(expect.objectContaining({ type: 'error', message: t('settings.logoTooLarge') })));
    fitLogo.mockRejectedValueOnce(new Error('The source image cannot be decoded.'));
    await choose('broken.png');
    await waitFor(() => expect(showToast).toHaveBeenLastCalledWith(expect.objectContaining({ message: t('settings.logoInvalid', { name: 'broken.png' }) })));
    expect(logoSource()).toBe('data:image/png;base64,OLD');
    expect(el('org-company-save').disabled).toBe(true);

    fitLogo.mockResolvedValueOnce('data:image/png;base64,NEW');
    await choose('logo.svg');
    await waitFor(() => expect(logoSource()).toBe('data:image/png;base64,NEW'));
    expect((el('org-company-logo-file') as HTMLInputElement).value).toBe('');
    await click('org-company-logo-remove');
    expect(el('org-company-logo').textContent).toBe(t('settings.logoNone'));
    await click('org-company-save');
    await waitFor(() => expect(standin.db.find('org_settings', 'id', 1)!.company).toEqual({ name: 'Vorn' }));
  });
});
