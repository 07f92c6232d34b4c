// The settings page of the built application in chromium, signed in as an administrator of a
// stand-in: what only a real browser shows (the clipboard, the kit's own text box, and the
// revoke buttons that keep their place without being seen or reached).
import { describe, expect, test } from 'vitest';
import { appWithStandin, fillKitInput, signIn } from './standinRoute';

const app = appWithStandin((standin) => {
  standin.createUser({ email: 'root@example.test', password: 'root-password', admin: true, displayName: 'Root' });
  standin.seed('invitations', { code: 'SPENT23456', max_uses: 1, uses: 1, created_at: '2026-01-01T00:00:00Z' });
});

const fill = fillKitInput;

describe('settings page in chromium', () => {
  test('an administrator makes a code: it is on the clipboard and in the list; spent codes cannot be revoked', async () => {
    const context = await app.context({ permissions: ['clipboard-read', 'clipboard-write'] });
    const page = await context.newPage();
    const errors: string[] = [];
    page.on('pageerror', (error) => errors.push(error.message));
    await page.goto(app.url);
    await page.getByText('欢迎回来').waitFor();
    await signIn(page, 'root@example.test', 'root-password');
    await page.evaluate(() => (location.hash = '#/settings'));
    await page.locator('#settings-invitations').waitFor();
    await page.locator('#invite-list tr[data-code="SPENT23456"]').waitFor();

    // The kit's own text box takes no more than 200 characters.
    await page.locator('#invite-note input').fill('n'.repeat(250));
    expect(await page.locator('#invite-note input').inputValue()).toBe('n'.repeat(200));
    await fill(page, 'invite-note', 'for the night shift');
    await page.locator('#invite-create').click();
    const toast = page.locator('ix-toast').filter({ hasText: /已复制邀请码 [A-Z2-9]{10}/ });
    await toast.waitFor({ state: 'attached' });
    const code = await page.evaluate(() => navigator.clipboard.readText());
    expect(code).toMatch(/^[A-HJ-NP-Z2-9]{10}$/);
    expect(await toast.textContent()).toContain(code);
    const created = page.locator(`#invite-list tr[data-code="${code}"]`);
    await created.waitFor();
    expect(await page.locator('#invite-note input').inputValue()).toBe('');
    expect(app.standin.db.find('invitations', 'code', code)).toMatchObject({ note: 'for the night shift', max_uses: 1 });

    // The spent code's revoke button takes room but is neither visible nor reached by Tab.
    const spent = page.locator('#invite-list tr[data-code="SPENT23456"]');
    const buttons = spent.locator('ix-icon-button');
    expect(await buttons.count()).toBe(2);
    expect(await buttons.nth(1).isVisible()).toBe(false);
    const [activeRevoke, spentRevoke] = await Promise.all([created.locator('ix-icon-button').nth(1).boundingBox(), buttons.nth(1).boundingBox()]);
    expect(spentRevoke?.x).toBe(activeRevoke?.x);
    await buttons.nth(0).locator('button').focus();
    await page.keyboard.press('Tab');
    expect(await page.evaluate(() => document.activeElement?.closest('tr')?.getAttribute('data-code') ?? null)).not.toBe('SPENT23456');

    // Revoking the new code takes effect at once.
    await created.locator('ix-icon-button').nth(1).locator('button').click();
    await created.getByText('已撤销').waitFor();
    expect(app.standin.db.find('invitations', 'code', code)!.revoked_at).not.toBeNull();
    expect(errors).toEqual([]);
    await context.close();
  });
});
