// A long job list in the built application: it opens with the rows of the first screens drawn
// and draws the rest as it is scrolled; the selection still covers every shown root.
import { expect, test } from 'vitest';
import { appWithStandin, openSignedIn } from './standinRoute';

const ROOTS = 300;
const idOf = (n: number) => `00000000-0000-4000-8000-${String(n).padStart(12, '0')}`;
const app = appWithStandin((standin) => {
  const { id } = standin.createUser({ email: 'ada@example.test', password: 'ada-password' });
  for (let n = 0; n < ROOTS; n++) {
    standin.seed('jobs', { id: idOf(n), owner_id: id, title: `Batch ${n}`, status: 'succeeded', created_at: new Date(Date.UTC(2026, 0, 1) - n * 60_000).toISOString() });
  }
});

test('a list of 300 roots draws its first rows, the rest as they are scrolled to, and selects all 300', async () => {
  const { context, page, problems } = await openSignedIn(app);
  try {
    await page.locator('#menu-jobs').click();
    await page.locator(`#job-row-${idOf(0)}`).waitFor();
    const drawn = () => page.locator('tr[id^="job-row-"]').count();
    expect(await drawn()).toBeLessThan(ROOTS);
    expect(await page.locator(`#job-row-${idOf(ROOTS - 1)}`).count()).toBe(0);

    await expect
      .poll(async () => {
        await page.mouse.move(700, 500);
        await page.mouse.wheel(0, 4000);
        return page.locator(`#job-row-${idOf(ROOTS - 1)}`).count();
      }, { timeout: 20_000 })
      .toBe(1);
    // In list order, none missing or doubled.
    const ids = await page.locator('tr[id^="job-row-"]').evaluateAll((rows) => rows.map((row) => row.id));
    expect(ids).toEqual(Array.from({ length: ROOTS }, (_, n) => `job-row-${idOf(n)}`));

    await page.locator('#jobs-select-all').click();
    await page.locator('#jobs-selected-count', { hasText: `${ROOTS} selected` }).waitFor();
    expect(problems).toEqual([]);
  } finally {
    await context.close();
  }
}, 60_000);
