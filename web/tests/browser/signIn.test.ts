// One full sign-up, then a sign-in, in the built application against a stand-in of the backend
// on a free loopback port. The build talks to the stand-in's default address; the browser's
// requests to it are carried to the test's own stand-in.
import { describe, expect, test } from 'vitest';
import { appWithStandin, fillKitInput } from './standinRoute';

const app = appWithStandin((standin) => {
  standin.seed('invitations', { code: 'FIRST-2026', max_uses: 5 });
});

const fill = fillKitInput;

describe('sign-up and sign-in in chromium', () => {
  test('a new user signs up with an invitation code, and later signs in again', async () => {
    const context = await app.context();
    const page = await context.newPage();
    const errors: string[] = [];
    page.on('pageerror', (error) => errors.push(error.message));
    await page.goto(app.url);

    await page.getByText('欢迎回来').waitFor();
    await page.locator('#auth-to-sign-up').click();
    await page.getByText('创建你的Corvane账号').waitFor();
    await fill(page, 'auth-invite-code', ' first-2026 ');
    await fill(page, 'auth-display-name', 'Lin');
    await fill(page, 'auth-email', 'lin@example.test');
    await fill(page, 'auth-password', 'lin-password-1');
    await page.locator('#auth-submit-btn').click();
    await page.locator('main.rk-content').waitFor();
    expect(app.standin.calls('rest', 'rpc/invitation_valid').map((call) => call.body)).toEqual([{ p_code: 'FIRST-2026' }]);
    const profile = app.standin.db.rows('profiles').find((row) => row.display_name === 'Lin');
    expect(profile).toBeTruthy();
    // The signed-in frame reaches the stand-in's change feeds through the piped socket.
    await expect.poll(() => app.standin.calls('realtime', `realtime:corvane:user:${profile!.id}`).length).toBeGreaterThan(0);

    // A later visit without the stored session: sign in with the same account, pressing Enter.
    await page.evaluate(() => localStorage.removeItem('corvane-auth'));
    await page.reload();
    await page.getByText('欢迎回来').waitFor();
    await fill(page, 'auth-email', 'lin@example.test');
    await fill(page, 'auth-password', 'wrong-password');
    await page.locator('#auth-password input').press('Enter');
    await page.getByText('邮箱或密码不正确。').waitFor();
    await fill(page, 'auth-password', 'lin-password-1');
    await page.locator('#auth-submit-btn').click();
    await page.locator('main.rk-content').waitFor();
    expect(errors).toEqual([]);
    await context.close();
  });
});
