// A stored session the backend no longer takes, in the built application: the stand-in
// restarts under a signed-in user (its sessions and its signing key are gone), and the page
// opened again with the stored session ends on the sign-in page instead of failing every read.
import { expect, test } from 'vitest';
import { startStandin } from '../../standin/server';
import { appWithStandin, signIn } from './standinRoute';

const USER = { email: 'lin@example.test', password: 'lin-password-1' };
const app = appWithStandin((standin) => void standin.createUser(USER));

test('a session the restarted backend refuses brings back the sign-in page, and signing in again works', async () => {
  const context = await app.context();
  const page = await context.newPage();
  const errors: string[] = [];
  page.on('pageerror', (error) => errors.push(error.message));
  const signInOnItsPage = async () => {
    await page.getByText('欢迎回来').waitFor();
    await signIn(page, USER.email, USER.password);
  };
  await page.goto(app.url);
  await signInOnItsPage();

  // The same address and account, but none of the sessions it handed out.
  const port = Number(new URL(app.standin.url).port);
  await app.standin.close();
  app.standin = await startStandin({ port });
  app.standin.createUser(USER);

  await page.reload();
  await signInOnItsPage();
  expect(app.standin.calls('rest').some((call) => call.status === 401)).toBe(true);
  expect(app.standin.calls('auth', 'logout').map((call) => call.query.get('scope'))).toEqual(['local']);
  expect(errors).toEqual([]);
  await context.close();
});
