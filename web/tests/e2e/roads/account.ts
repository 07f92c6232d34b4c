// Road 1: an account. Sign up with the invitation code, sign out, a wrong password shows its
// error, the right one signs in; out and in once more.
import { expect } from 'vitest';
import type { World } from '../world';

export const USER = { name: 'Mei Lin', email: 'mei@example.test', password: 'mei-password-1' };

export async function signIn(world: World, password = USER.password): Promise<void> {
  const { window } = world;
  await window.type('auth-email', USER.email);
  await window.type('auth-password', password);
  await window.click('#auth-submit-btn');
}

export async function signOut(world: World): Promise<void> {
  const { window } = world;
  // The avatar's menu may open late right after signing in, and its items show while they fly
  // in or out: open it when it is shut, choose "sign out" when it shows, until signed out.
  const item = await window.find('#header-logout-item');
  const shown = (ms: number) => window.until('the avatar menu', () => item.isDisplayed(), ms).catch(() => false);
  await window.until('signed out', async () => {
    if (!(await shown(0))) {
      await window.click('#header-avatar');
      if (!(await shown(3_000))) return false;
    }
    await window.click('#header-logout-item');
    return window.find('#auth-submit-btn', 5_000).catch(() => false);
  }, 40_000);
}

/** Signs the user up with the world's invitation code, which signs them in. */
export async function signUp(world: World): Promise<void> {
  const { window } = world;
  await window.click('#auth-to-sign-up');
  await window.type('auth-invite-code', world.invite);
  await window.type('auth-display-name', USER.name);
  await window.type('auth-email', USER.email);
  await window.type('auth-password', USER.password);
  await window.click('#auth-submit-btn');
  await window.find('main.rk-content');
}

export async function accountRoad(world: World): Promise<void> {
  const { window } = world;
  await signUp(world);
  expect(world.standin.db.find('profiles', 'display_name', USER.name)).toBeTruthy();

  await signOut(world);
  await signIn(world, 'not-the-password');
  await window.textOf('.rk-auth ix-message-bar', window.t('auth.invalidCredentials'));
  await signIn(world);
  await window.find('main.rk-content');
  await signOut(world);
  await signIn(world);
  await window.find('main.rk-content');
}
