// Road 1: an account. Sign up with the invitation code, sign out, a wrong password shows its
// error, and the right one signs in again.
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
  // Right after signing in the avatar's menu may not open yet; it is asked again until it does.
  const item = await window.find('#header-logout-item');
  await window.until('the avatar menu', async () => {
    await window.click('#header-avatar');
    return window.until('its items', () => item.isDisplayed(), 2_000).catch(() => false);
  });
  await item.click();
  await window.find('#auth-submit-btn');
}

export async function accountRoad(world: World): Promise<void> {
  const { window } = world;
  await window.click('#auth-to-sign-up');
  await window.type('auth-invite-code', world.invite);
  await window.type('auth-display-name', USER.name);
  await window.type('auth-email', USER.email);
  await window.type('auth-password', USER.password);
  await window.click('#auth-submit-btn');
  await window.find('main.rk-content');
  expect(world.standin.db.find('profiles', 'display_name', USER.name)).toBeTruthy();

  await signOut(world);
  await signIn(world, 'not-the-password');
  await window.textOf('.rk-auth ix-message-bar', window.t('auth.invalidCredentials'));
  await signIn(world);
  await window.find('main.rk-content');
}
