// The settings page against the backend stand-in: the account form, the language's profile
// write, and the administrators' invitation codes.
import { act, fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import { afterEach, beforeAll, beforeEach, describe, expect, test, vi } from 'vitest';
import { storeWrapper } from '../../tests/storeWrapper';
import type { AuthSession } from '../data/records';
import { standinBackend } from '../../tests/standinBackend';

const showToast = vi.fn();
vi.mock('@siemens/ix-react', async (original) => ({ ...(await original<object>()), showToast }));
vi.mock('../data/backendClient', async () => (await import('../../tests/standinBackend')).standinBackendModule());

const { backendClient, standin } = await standinBackend();
const { translator, followLanguage } = await import('../i18n/translator');
const { sessionAtom } = await import('../state/session');
const { themeAtom } = await import('../platform/preferences');
const { SettingsPage } = await import('./SettingsPage');
const { formatDate, formatDateTime } = await import('../ui/format');

const ADMIN = { email: 'admin@example.test', password: 'admin-password' };
const MEMBER = { email: 'member@example.test', password: 'member-password' };
const DAY_MS = 86_400_000;
let adminId = '';
let memberId = '';
const writeText = vi.fn<(text: string) => Promise<void>>();

beforeAll(() => {
  followLanguage();
  adminId = standin.createUser({ ...ADMIN, admin: true, displayName: 'Ada' }).id;
  memberId = standin.createUser({ ...MEMBER, displayName: '' }).id;
  Object.defineProperty(navigator, 'clipboard', { value: { writeText }, configurable: true });
});
beforeEach(() => {
  standin.log.length = 0;
  standin.faults.clear();
  for (const row of [...standin.db.rows('invitations')]) standin.db.delete('invitations', row);
  showToast.mockClear();
  writeText.mockReset().mockResolvedValue(undefined);
});
afterEach(async () => {
  await backendClient.auth.signOut({ scope: 'local' });
});

async function renderSignedIn(who: { email: string; password: string }) {
  const { data, error } = await backendClient.auth.signInWithPassword(who);
  if (error) throw error;
  const { store, wrapper: Wrapper } = storeWrapper();
  store.set(sessionAtom, data.session as unknown as AuthSession);
  render(
    <Wrapper>
      <SettingsPage />
    </Wrapper>,
  );
  return store;
}

type Kit = HTMLElement & { disabled?: boolean; value?: unknown; loading?: boolean };
const field = (id: string) => document.getElementById(id) as Kit | null;

/** A kit control's value change, as the kit reports it. */
function change(id: string, value: unknown, event = 'valueChange') {
  act(() => {
    field(id)!.dispatchEvent(new CustomEvent(event, { detail: value, bubbles: true }));
  });
}
const click = (element: Element) => act(() => (element as HTMLElement).click());
const toasts = (type: string) => showToast.mock.calls.map(([config]) => config).filter((config) => config.type === type);
const invitationCalls = () => standin.calls('rest', 'invitations');
const row = (code: string) => document.querySelector<HTMLTableRowElement>(`#invite-list tr[data-code="${code}"]`);
/** A row's cell texts as shown, without the tooltips' texts. */
const cells = (code: string) =>
  [...row(code)!.cells].map((cell) => {
    const shown = cell.cloneNode(true) as HTMLElement;
    shown.querySelectorAll('ix-tooltip').forEach((tip) => tip.remove());
    return shown.textContent;
  });
const tooltips = (code: string) => [...row(code)!.querySelectorAll('ix-tooltip')].map((tip) => tip.textContent);
/** The row's icon button whose inner button the kit named so. */
const iconButton = (code: string, name: string) =>
  [...row(code)!.querySelectorAll('ix-icon-button')].find((button) => button.shadowRoot?.querySelector('button')?.getAttribute('aria-label') === name);

describe('the account form', () => {
  test('takes the profile name, keeps typed text as typed, saves it trimmed, and refuses a blank name', async () => {
    await renderSignedIn(ADMIN);
    expect(field('settings-email')!.textContent).toBe(ADMIN.email);
    await waitFor(() => expect(field('settings-display-name-input')!.value).toBe('Ada'));

    change('settings-display-name-input', '   ');
    expect(field('settings-save')!.disabled).toBe(true);
    click(field('settings-save')!);

    change('settings-display-name-input', '  Ada Lovelace ');
    expect(field('settings-display-name-input')!.value).toBe('  Ada Lovelace ');
    expect(field('settings-save')!.disabled).toBe(false);
    click(field('settings-save')!);
    await waitFor(() => expect(toasts('success')).toEqual([{ type: 'success', message: '已保存' }]));
    const writes = standin.calls('rest', 'profiles').filter((call) => call.method === 'PATCH');
    expect(writes.map((call) => call.body)).toEqual([{ display_name: 'Ada Lovelace' }]);
    expect(standin.db.find('profiles', 'id', adminId)!.display_name).toBe('Ada Lovelace');
  });

  test('a failed save shows the backend error', async () => {
    await renderSignedIn(ADMIN);
    standin.faults.failOn({ area: 'rest', method: 'PATCH', path: 'profiles' }, { status: 500, body: { message: 'profiles are read-only today' } });
    change('settings-display-name-input', 'Ada');
    click(field('settings-save')!);
    await waitFor(() => expect(toasts('error')).toHaveLength(1));
    expect(toasts('error')[0]).toMatchObject({ title: '出错了', message: 'profiles are read-only today' });
  });
});

describe('appearance', () => {
  test('choosing a language switches the interface and writes the profile; a failed write stays quiet', async () => {
    await renderSignedIn(MEMBER);
    standin.faults.failOn({ area: 'rest', method: 'PATCH', path: 'profiles' }, { status: 500, body: { message: 'no' } }, 2);
    change('settings-lang-select', 'en');
    await waitFor(() => expect(screen.getByText('Appearance & Language')).toBeTruthy());
    expect(translator.language).toBe('en');
    await waitFor(() => expect(standin.db.find('profiles', 'id', memberId)!.locale).toBe('en'));

    change('settings-lang-select', 'zh-CN');
    await waitFor(() => expect(standin.calls('rest', 'profiles').filter((call) => call.method === 'PATCH')).toHaveLength(2));
    expect(translator.language).toBe('zh-CN');
    expect(showToast).not.toHaveBeenCalled();
  });

  test('choosing a theme stores and applies it', async () => {
    const store = await renderSignedIn(MEMBER);
    change('settings-theme-select', 'light');
    expect(store.get(themeAtom)).toBe('light');
    expect(document.documentElement.getAttribute('data-corvane-scheme')).toBe('light');
    expect(JSON.parse(localStorage.getItem('corvane-theme')!)).toBe('light');
  });

  test('in a browser the downloads panel only says that the browser decides', async () => {
    await renderSignedIn(MEMBER);
    expect(screen.getByText('在浏览器中运行时，下载位置由浏览器决定。')).toBeTruthy();
    expect(field('settings-download-dir')).toBeNull();
  });
});

describe('invitation codes', () => {
  test('a member sees no invitation panel and no invitations are asked for', async () => {
    await renderSignedIn(MEMBER);
    await waitFor(() => expect(field('settings-display-name-input')).toBeTruthy());
    await new Promise((resolve) => setTimeout(resolve, 50));
    expect(field('settings-invitations')).toBeNull();
    expect(invitationCalls()).toEqual([]);
  });

  test('while the list loads the panel says so, never that there are no codes', async () => {
    let release: (() => void) | undefined;
    standin.faults.before({ area: 'rest', method: 'GET', path: 'invitations' }, () => new Promise<void>((resolve) => (release = resolve)));
    standin.seed('invitations', { code: 'LOADING234' });
    await renderSignedIn(ADMIN);
    await waitFor(() => expect(release).toBeDefined());
    expect(within(field('settings-invitations')!).getByText('加载中…')).toBeTruthy();
    expect(screen.queryByText('还没有邀请码。')).toBeNull();
    expect(field('invite-list')).toBeNull();
    release!();
    await waitFor(() => expect(row('LOADING234')).toBeTruthy());
  });

  test('a list that fails to load shows the failure with a retry, not "no codes"; the retry shows the codes', async () => {
    const down = { status: 500, body: { code: 'XX000', message: 'the database is down' } };
    standin.faults.failOn({ area: 'rest', method: 'GET', path: 'invitations' }, down);
    standin.seed('invitations', { code: 'HIDDEN2345' });
    await renderSignedIn(ADMIN);
    await waitFor(() => expect(field('invite-list-failed')?.textContent).toContain('the database is down'));
    expect(screen.queryByText('还没有邀请码。')).toBeNull();
    expect(field('invite-list')).toBeNull();
    fireEvent.click(field('invite-list-failed-retry')!);
    await waitFor(() => expect(row('HIDDEN2345')).toBeTruthy());
  });

  test('each state shows its pill, muted rows lose their revoke button, and the list is newest first', async () => {
    const now = Date.now();
    const at = (ms: number) => new Date(now + ms).toISOString();
    standin.seed('invitations', [
      { code: 'REVOKED234', max_uses: 5, uses: 1, expires_at: at(-DAY_MS), revoked_at: at(-2 * DAY_MS), created_at: at(-5000) },
      { code: 'EXPIRED234', max_uses: 5, uses: 1, expires_at: at(-1000), created_at: at(-4000) },
      { code: 'USEDUP2345', max_uses: 3, uses: 3, created_at: at(-3000) },
      { code: 'ACTIVE2345', max_uses: 5, uses: 2, note: 'for the night shift', expires_at: at(3 * DAY_MS), created_at: at(-2000) },
    ]);
    await renderSignedIn(ADMIN);
    await waitFor(() => expect(row('ACTIVE2345')).toBeTruthy());
    const codes = [...document.querySelectorAll('#invite-list tbody tr')].map((tr) => tr.getAttribute('data-code'));
    expect(codes).toEqual(['ACTIVE2345', 'USEDUP2345', 'EXPIRED234', 'REVOKED234']);

    expect(cells('ACTIVE2345').slice(0, 3)).toEqual(['ACTIVE2345', 'for the night shift', '2 / 5']);
    expect(cells('USEDUP2345').slice(1, 4)).toEqual(['—', '3 / 3', '永久']);
    expect(Object.fromEntries(codes.map((code) => [code, cells(code!)[4]]))).toEqual({
      ACTIVE2345: '有效',
      USEDUP2345: '已用完',
      EXPIRED234: '已过期',
      REVOKED234: '已撤销',
    });
    expect(tooltips('ACTIVE2345')).toEqual(['for the night shift', formatDateTime(at(3 * DAY_MS))]);
    expect(cells('ACTIVE2345')[3]).toBe(formatDate(at(3 * DAY_MS)));
    for (const code of codes as string[]) {
      const active = code === 'ACTIVE2345';
      expect(row(code)!.classList.contains('rk-invite--muted'), code).toBe(!active);
      expect(iconButton(code, `复制 ${code}`), code).toBeTruthy();
      // The revoke button keeps its place in every row but only an active code's can be reached.
      const revoke = iconButton(code, `撤销 ${code}`)!;
      const hidden = revoke.closest('[inert]');
      expect(hidden !== null && hidden.getAttribute('aria-hidden') === 'true', code).toBe(!active);
    }
  });

  test('revoking an active code marks it revoked at once, without asking', async () => {
    standin.seed('invitations', { code: 'REVOKEME23', max_uses: 5, uses: 0 });
    await renderSignedIn(ADMIN);
    await waitFor(() => expect(row('REVOKEME23')).toBeTruthy());
    const before = Date.now();
    click(iconButton('REVOKEME23', '撤销 REVOKEME23')!);
    await waitFor(() => expect(cells('REVOKEME23')[4]).toBe('已撤销'));
    const revokedAt = Date.parse(String(standin.db.find('invitations', 'code', 'REVOKEME23')!.revoked_at));
    expect(revokedAt).toBeGreaterThanOrEqual(before - 1);
    expect(row('REVOKEME23')!.classList.contains('rk-invite--muted')).toBe(true);
  });

  test('a revoke that changes no row is reported, not taken for done', async () => {
    standin.seed('invitations', { code: 'GONENOW234' });
    await renderSignedIn(ADMIN);
    await waitFor(() => expect(row('GONENOW234')).toBeTruthy());
    standin.db.delete('invitations', standin.db.find('invitations', 'code', 'GONENOW234')!);
    click(iconButton('GONENOW234', '撤销 GONENOW234')!);
    await waitFor(() => expect(toasts('error')).toEqual([{ type: 'error', title: '出错了', message: 'the invitation GONENOW234 was not revoked' }]));
  });

  test('copying a code writes it to the clipboard; a clipboard failure shows the error', async () => {
    standin.seed('invitations', { code: 'COPYME2345' });
    await renderSignedIn(ADMIN);
    await waitFor(() => expect(row('COPYME2345')).toBeTruthy());
    click(iconButton('COPYME2345', '复制 COPYME2345')!);
    await waitFor(() => expect(toasts('success')).toEqual([{ type: 'success', message: '已复制邀请码 COPYME2345' }]));
    expect(writeText).toHaveBeenCalledWith('COPYME2345');

    writeText.mockRejectedValueOnce(new Error('clipboard refused'));
    click(iconButton('COPYME2345', '复制 COPYME2345')!);
    await waitFor(() => expect(toasts('error')).toEqual([{ type: 'error', title: '出错了', message: 'clipboard refused' }]));
  });

  test.each([
    ['never', null],
    ['30', 30 * DAY_MS],
  ])('validity %s: the code is inserted, listed, copied and the note cleared', async (validity, validMs) => {
    await renderSignedIn(ADMIN);
    change('invite-note', '  for Bob  ');
    change('invite-uses', '5');
    change('invite-validity', validity);
    const before = Date.now();
    click(field('invite-create')!);
    await waitFor(() => expect(writeText).toHaveBeenCalledTimes(1));
    const after = Date.now();
    const code = writeText.mock.calls[0]![0];
    expect(code).toMatch(/^[A-HJ-NP-Z2-9]{10}$/);
    const stored = standin.db.find('invitations', 'code', code)!;
    expect(stored).toMatchObject({ note: 'for Bob', max_uses: 5, uses: 0, revoked_at: null });
    if (validMs === null) expect(stored.expires_at).toBeNull();
    else {
      const expires = Date.parse(String(stored.expires_at));
      expect(expires).toBeGreaterThanOrEqual(before + validMs);
      expect(expires).toBeLessThanOrEqual(after + validMs);
    }
    expect(toasts('success')).toEqual([{ type: 'success', message: `已复制邀请码 ${code}` }]);
    expect(field('invite-note')!.value).toBe('');
    await waitFor(() => expect(row(code)).toBeTruthy());
    expect(cells(code)[3]).toBe(validMs === null ? '永久' : formatDate(String(stored.expires_at)));
  });

  test('a note of spaces is stored as none; a long note keeps its first 200 characters', async () => {
    await renderSignedIn(ADMIN);
    change('invite-note', 'x'.repeat(250));
    expect(field('invite-note')!.value).toBe('x'.repeat(200));
    change('invite-note', '    ');
    change('invite-uses', '');
    change('invite-validity', '');
    click(field('invite-create')!);
    await waitFor(() => expect(writeText).toHaveBeenCalledTimes(1));
    const code = writeText.mock.calls[0]![0];
    const stored = standin.db.find('invitations', 'code', code)!;
    // An emptied choice falls back to one use and seven days.
    expect(stored).toMatchObject({ note: null, max_uses: 1 });
    expect(Date.parse(String(stored.expires_at)) - Date.now()).toBeGreaterThan(7 * DAY_MS - 60_000);
    await waitFor(() => expect(row(code)).toBeTruthy());
    expect(cells(code)[1]).toBe('—');
  });

  test('a refused insert shows the backend error, keeps the note and copies nothing', async () => {
    await renderSignedIn(ADMIN);
    standin.faults.failOn(
      { area: 'rest', method: 'POST', path: 'invitations' },
      { status: 409, body: { code: '23505', message: 'duplicate key value violates unique constraint "invitations_pkey"' } },
    );
    change('invite-note', 'for Bob');
    click(field('invite-create')!);
    await waitFor(() => expect(toasts('error')).toHaveLength(1));
    expect(toasts('error')[0]).toMatchObject({ title: '出错了', message: 'duplicate key value violates unique constraint "invitations_pkey"' });
    expect(field('invite-note')!.value).toBe('for Bob');
    expect(writeText).not.toHaveBeenCalled();
    expect(standin.calls('rest', 'invitations').filter((call) => call.method === 'POST')).toHaveLength(1);
  });
});
