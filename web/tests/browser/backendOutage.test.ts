// The backend going away under an open program, in the built application: the stand-in
// restarted on the same port over the same data (what the local trial does on every start),
// and the stand-in stopped for a while.
import type { Page } from 'playwright-core';
import { expect, test } from 'vitest';
import { Standin } from '../../standin/server';
import { appWithStandin, openSignedIn } from './standinRoute';

let userId = '';
const RUNNING = '00000000-0000-4000-8000-0000000000a1';
const SHOWN = '00000000-0000-4000-8000-0000000000a2';
const app = appWithStandin((standin) => {
  userId = standin.createUser({ email: 'ada@example.test', password: 'ada-password' }).id;
  standin.seed('jobs', [
    { id: RUNNING, owner_id: userId, title: 'Bending run', status: 'running', started_at: new Date().toISOString(), created_at: '2026-01-01T00:00:02Z' },
    { id: SHOWN, owner_id: userId, title: 'Shown job', status: 'succeeded', result_summary: 'Done.', created_at: '2026-01-01T00:00:01Z' },
  ]);
});

/** Stops the stand-in; the function it answers starts it again on the same port over the same data. */
async function stopStandin(): Promise<(during?: (standin: Standin) => void) => Promise<void>> {
  const port = Number(new URL(app.standin.url).port);
  const kept = app.standin.state();
  await app.standin.close();
  return async (during = () => {}) => {
    const restarted = new Standin({ port, restore: kept });
    during(restarted);
    app.standin = await restarted.listen();
  };
}

/** Stops the stand-in and starts it again; `during` changes the kept data in between. */
const restartStandin = async (during?: (standin: Standin) => void) => (await stopStandin())(during);

const userFeedJoined = () => app.standin.realtime.joinedTopics().includes(`realtime:corvane:user:${userId}`);
const rowStatus = (page: Page, id: string) => page.locator(`#job-row-${id} .rk-status-pill`).first().innerText();

test('a job failed while the backend restarted shows failed on the list opened afterwards, though only a job page was open', async () => {
  const { context, page, problems } = await openSignedIn(app);
  try {
    // The overview has read the list; then only a job page is on screen.
    await page.locator('#kpi-active .rk-kpi__value', { hasText: '1' }).waitFor();
    await page.goto(`${app.url}#/jobs/${SHOWN}`);
    await page.getByText('Shown job').first().waitFor();

    // The trial fails the job it was running when it starts again.
    await restartStandin((standin) =>
      standin.db.update('jobs', standin.db.find('jobs', 'id', RUNNING)!, {
        status: 'failed',
        error: 'The local trial stopped while this job ran.',
        finished_at: new Date().toISOString(),
      }),
    );
    await expect.poll(userFeedJoined, { timeout: 20_000 }).toBe(true);
    // A change that does come through the feed after the reconnect.
    app.standin.db.update('jobs', app.standin.db.find('jobs', 'id', SHOWN)!, { title: 'Shown job, renamed' });
    await page.getByText('Shown job, renamed').first().waitFor();

    await page.locator('#menu-jobs').click();
    await page.locator(`#job-row-${RUNNING}`).waitFor();
    await expect.poll(() => rowStatus(page, RUNNING), { timeout: 3_000 }).toBe('Failed');
    expect(await page.locator('#jobs-filter-failed').innerText()).toBe('Failed (1)');
    expect(problems).toEqual([]);
  } finally {
    await context.close();
  }
}, 60_000);

test('a backend that cannot be reached says so: on a job page not read yet (with a retry) and on the list read before', async () => {
  const { context, page, problems } = await openSignedIn(app);
  try {
    const [unopened] = app.standin.seed('jobs', { owner_id: userId, title: 'Unopened job', status: 'succeeded', created_at: '2026-01-01T00:00:03Z' });
    await page.locator(`#job-row-${unopened!.id}`).waitFor({ timeout: 10_000 });
    const start = await stopStandin();

    // The list keeps its rows and says they are what was read last.
    await page.locator('#menu-jobs').click();
    await page.locator('#jobs-refresh-btn').click();
    const lastRead = page.locator('#jobs-last-read');
    await lastRead.waitFor({ timeout: 10_000 });
    expect(await lastRead.innerText()).toMatch(/^Cannot reach the server\. Showing the list as last read .+\.\s*Retry$/);
    expect(await page.locator(`#job-row-${unopened!.id}`).isVisible()).toBe(true);

    // A job page that could not be read is not a missing job.
    await page.goto(`${app.url}#/jobs/${unopened!.id}`);
    await page.locator('#job-read-retry').waitFor({ timeout: 10_000 });
    await page.getByText('Cannot reach the server', { exact: true }).waitFor({ timeout: 10_000 });
    expect(await page.getByText('Job not found or access denied').count()).toBe(0);

    await start();
    // The feed's return may read the page again before the retry is pressed: either way the job shows.
    const shown = page.getByText('Unopened job').first();
    await Promise.race([page.locator('#job-read-retry').click().catch(() => undefined), shown.waitFor({ timeout: 30_000 })]);
    await shown.waitFor({ timeout: 10_000 });
    expect(await page.getByText('Cannot reach the server', { exact: true }).count()).toBe(0);
    // Once the feed is back the list is read again, and no longer says it is behind.
    await expect.poll(userFeedJoined, { timeout: 20_000 }).toBe(true);
    await page.locator('#menu-jobs').click();
    await page.locator(`#job-row-${unopened!.id}`).waitFor({ timeout: 10_000 });
    await lastRead.waitFor({ state: 'detached', timeout: 10_000 });
    expect(problems).toEqual([]);
  } finally {
    await context.close();
  }
}, 60_000);

test('a running job’s page cut off from the backend says so as the list does, and is not live again until the backend is back', async () => {
  const { context, page, problems } = await openSignedIn(app);
  try {
    const [running] = app.standin.seed('jobs', { owner_id: userId, title: 'Cut off run', status: 'running', started_at: new Date().toISOString(), created_at: '2026-01-01T00:00:04Z' });
    await page.goto(`${app.url}#/jobs/${running!.id}`);
    await page.locator('#job-live').waitFor({ timeout: 10_000 });
    // Both feeds are joined and their first reads done: nothing is left to read on its own.
    await expect.poll(() => userFeedJoined() && app.standin.realtime.joinedTopics().includes(`realtime:corvane:job:${running!.id}`), { timeout: 20_000 }).toBe(true);
    await page.waitForLoadState('networkidle');
    const start = await stopStandin();

    // Nothing was pressed: the lost feed has the page read again, and the failed read tells it.
    const lastRead = page.locator('#job-last-read');
    await lastRead.waitFor({ timeout: 20_000 });
    expect(await lastRead.innerText()).toMatch(/^Cannot reach the server\. Showing the job as last read .+\.\s*Retry$/);
    expect(await page.locator('#job-live').count()).toBe(0);
    expect(await page.getByText('Cut off run').count()).toBeGreaterThan(0);

    await start();
    await lastRead.waitFor({ state: 'detached', timeout: 30_000 });
    await page.locator('#job-live').waitFor({ timeout: 10_000 });
    expect(problems).toEqual([]);
  } finally {
    await context.close();
  }
}, 60_000);
