import { act, render, screen, waitFor } from '@testing-library/react';
import { afterEach, beforeAll, beforeEach, describe, expect, test, vi } from 'vitest';
import { storeWrapper } from '../../tests/storeWrapper';
import { standinBackend } from '../../tests/standinBackend';

vi.mock('../data/backendClient', async () => (await import('../../tests/standinBackend')).standinBackendModule());

const backend = await standinBackend();
const { backendClient, standin } = backend;
const { translator, followLanguage } = await import('../i18n/translator');
const { AuthPage } = await import('./AuthPage');

beforeAll(() => {
  followLanguage();
  standin.createUser({ email: 'ada@example.test', password: 'ada-password', displayName: 'Ada' });
  standin.seed('invitations', { code: 'WELCOME001', max_uses: 10 });
});
beforeEach(() => {
  standin.log.length = 0;
  standin.auth.options.confirmEmail = false;
});
afterEach(async () => {
  await backendClient.auth.signOut({ scope: 'local' });
});

function renderPage() {
  const { wrapper: Wrapper } = storeWrapper();
  return render(
    <Wrapper>
      <AuthPage />
    </Wrapper>,
  );
}

const field = (id: string) => document.getElementById(id)!;

/** Types into a kit input the way the kit reports it: a value-change event. */
function type(id: string, value: string) {
  act(() => {
    field(id).dispatchEvent(new CustomEvent('valueChange', { detail: value, bubbles: true }));
  });
}

function submit() {
  act(() => {
    field('auth-email').closest('form')!.dispatchEvent(new Event('submit', { bubbles: true, cancelable: true }));
  });
}

const authCalls = () => standin.log.filter((entry) => entry.area === 'auth' || entry.path.startsWith('rpc/'));
const isDisabled = (id: string) => (field(id) as HTMLElement & { disabled?: boolean }).disabled === true;
const messageBar = (kind: string) =>
  [...document.querySelectorAll<HTMLElement & { type?: string }>('ix-message-bar')].find((bar) => bar.type === kind)?.textContent ?? null;
const alarm = () => messageBar('alarm');
const success = () => messageBar('success');

describe('sign-in page against the stand-in', () => {
  test('an e-mail of only spaces keeps the button disabled, and a submit sends nothing', async () => {
    renderPage();
    expect(isDisabled('auth-submit-btn')).toBe(true);
    type('auth-email', '   ');
    type('auth-password', 'secret');
    expect(isDisabled('auth-submit-btn')).toBe(true);
    submit();
    await new Promise((resolve) => setTimeout(resolve, 50));
    expect(authCalls()).toEqual([]);
    expect(alarm()).toBeNull();
  });

  test('a wrong password shows its own text and keeps the fields', async () => {
    renderPage();
    type('auth-email', ' ada@example.test ');
    type('auth-password', 'wrong');
    submit();
    await waitFor(() => expect(alarm()).toBe('邮箱或密码不正确。'));
    const [call] = standin.calls('auth', 'token');
    expect(call?.body).toMatchObject({ email: 'ada@example.test' });
    expect((field('auth-email') as HTMLInputElement).value).toBe(' ada@example.test ');
  });

  test('signing in with the right password opens a session', async () => {
    renderPage();
    type('auth-email', 'ada@example.test');
    type('auth-password', 'ada-password');
    submit();
    await waitFor(async () => expect((await backendClient.auth.getSession()).data.session?.user.email).toBe('ada@example.test'));
    expect(alarm()).toBeNull();
  });

  test('sign-up trims and upper-cases the code, leaves an empty display name out, and asks for the code first', async () => {
    renderPage();
    act(() => field('auth-to-sign-up').click());
    expect(screen.getByText('创建你的Corvane账号')).toBeTruthy();
    // The name's example is one of the page's language.
    expect((field('auth-display-name') as HTMLElement & { placeholder?: string }).placeholder).toBe('例如：张三');
    // Without a code the button is not ready, and nothing is sent.
    type('auth-email', 'new1@example.test');
    type('auth-password', 'new-password');
    expect(isDisabled('auth-submit-btn')).toBe(true);
    submit();
    await new Promise((resolve) => setTimeout(resolve, 50));
    expect(authCalls()).toEqual([]);

    type('auth-invite-code', '  welcome001 ');
    expect(isDisabled('auth-submit-btn')).toBe(false);
    type('auth-display-name', '   ');
    submit();
    await waitFor(() => expect(standin.calls('auth', 'signup')).toHaveLength(1));
    expect(standin.calls('rest', 'rpc/invitation_valid')[0]?.body).toEqual({ p_code: 'WELCOME001' });
    const data = (standin.calls('auth', 'signup')[0]?.body as { data: Record<string, unknown> }).data;
    expect(data).toEqual({ invite_code: 'WELCOME001' });
  });

  test('a refused code is reported before any account is made', async () => {
    renderPage();
    act(() => field('auth-to-sign-up').click());
    type('auth-invite-code', 'nope');
    type('auth-email', 'new2@example.test');
    type('auth-password', 'new-password');
    submit();
    await waitFor(() => expect(alarm()).toBe('邀请码无效、已过期或已用完，请向管理员索取新的邀请码。'));
    expect(standin.calls('auth', 'signup')).toEqual([]);
    // Switching the mode clears the error and keeps the fields.
    act(() => field('auth-to-sign-in').click());
    expect(alarm()).toBeNull();
    expect((field('auth-email') as HTMLInputElement).value).toBe('new2@example.test');
  });

  test('a backend that wants the e-mail confirmed shows the notice in sign-in mode with the e-mail kept', async () => {
    standin.auth.options.confirmEmail = true;
    renderPage();
    act(() => field('auth-to-sign-up').click());
    type('auth-invite-code', 'WELCOME001');
    type('auth-display-name', ' Grace ');
    type('auth-email', 'grace@example.test');
    type('auth-password', 'grace-password');
    submit();
    await waitFor(() => expect(success()).toBe('注册成功，请查收验证邮件后登录。'));
    expect(screen.getByText('欢迎回来')).toBeTruthy();
    expect(document.getElementById('auth-invite-code')).toBeNull();
    expect((field('auth-email') as HTMLInputElement).value).toBe('grace@example.test');
    const data = (standin.calls('auth', 'signup')[0]?.body as { data: Record<string, unknown> }).data;
    expect(data).toEqual({ display_name: 'Grace', invite_code: 'WELCOME001' });
  });

  test('a sign-up the backend refuses names the cause after the fixed text', async () => {
    standin.faults.failOn({ area: 'auth', path: 'signup' }, { status: 422, body: { code: 'weak_password', msg: 'Password is too weak' } });
    renderPage();
    act(() => field('auth-to-sign-up').click());
    type('auth-invite-code', 'WELCOME001');
    type('auth-email', 'weak@example.test');
    type('auth-password', 'x');
    submit();
    await waitFor(() => expect(alarm()).toBe('注册失败，请确认邀请码仍然有效 (Password is too weak)'));
  });

  test('the language button offers the other language and switches the page', async () => {
    renderPage();
    expect(field('auth-lang-btn').textContent).toBe('English');
    // The English table is loaded first; the page switches once it is there.
    await act(async () => field('auth-lang-btn').click());
    await waitFor(() => expect(screen.getByText('Welcome back')).toBeTruthy());
    expect(translator.language).toBe('en');
    expect(field('auth-lang-btn').textContent).toBe('简体中文');
    expect(document.title).toBe('VORN Corvane');
  });
});

describe('messages shown before the language is switched', () => {
  afterEach(async () => {
    await act(async () => void (await translator.changeLanguage('zh-CN')));
  });

  const signUp = (email: string) => {
    act(() => field('auth-to-sign-up').click());
    type('auth-invite-code', 'WELCOME001');
    type('auth-email', email);
    type('auth-password', 'new-password');
    submit();
  };

  test.each([
    {
      name: 'a wrong password',
      kind: 'alarm',
      run: () => {
        type('auth-email', 'ada@example.test');
        type('auth-password', 'wrong');
        submit();
      },
      zh: '邮箱或密码不正确。',
      en: 'Wrong email or password.',
    },
    {
      name: 'a refused sign-up with the backend’s cause',
      kind: 'alarm',
      run: () => {
        standin.faults.failOn({ area: 'auth', path: 'signup' }, { status: 422, body: { code: 'weak_password', msg: 'Password is too weak' } });
        signUp('weak2@example.test');
      },
      zh: '注册失败，请确认邀请码仍然有效 (Password is too weak)',
      en: 'Sign-up failed; check that the invitation code is still valid (Password is too weak)',
    },
    {
      name: 'the notice to confirm the e-mail address',
      kind: 'success',
      run: () => {
        standin.auth.options.confirmEmail = true;
        signUp('confirm@example.test');
      },
      zh: '注册成功，请查收验证邮件后登录。',
      en: 'Account created. Please confirm your email, then sign in.',
    },
  ])('$name reads in English after switching', async ({ kind, run, zh, en }) => {
    renderPage();
    run();
    await waitFor(() => expect(messageBar(kind)).toBe(zh));
    await act(async () => field('auth-lang-btn').click());
    await waitFor(() => expect(messageBar(kind)).toBe(en));
    expect(translator.language).toBe('en');
  });
});
