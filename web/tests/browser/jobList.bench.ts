// Times, in Chromium over the built application and the stand-in, opening the job list from the
// side menu with 10, 240 and 500 roots in it: from the click to the first frame painted after
// the list's rows are in the page. The list is read already (the overview read it), so this is
// the screen's own cost. Reports only:
//
//   cd web && npx tsx tests/browser/jobList.bench.ts [--runs N]
import type { Page } from 'playwright-core';
import { startStandin } from '../../standin/server';
import { launchChromium } from './chromium';
import { serveDist } from './serveDist';
import { routeToStandin, signIn } from './standinRoute';

const SIZES = [10, 240, 500];
const runsAt = process.argv.indexOf('--runs');
const RUNS = runsAt > 0 ? Math.max(1, Number(process.argv[runsAt + 1]) || 1) : 7;

/** Milliseconds from the click on the menu's "Jobs" to the frame after the table's rows appeared. */
async function timeOpen(page: Page): Promise<number> {
  await page.evaluate(() => {
    const w = window as unknown as { listBench: Promise<number> };
    w.listBench = new Promise((resolve) => {
      let start = 0;
      window.addEventListener('click', () => (start = performance.now()), { capture: true, once: true });
      const observer = new MutationObserver(() => {
        if (!document.querySelector('.rk-table tbody tr[id^="job-row-"]') || !document.querySelector('#jobs-search-input')) return;
        observer.disconnect();
        requestAnimationFrame(() => setTimeout(() => resolve(performance.now() - start), 0));
      });
      observer.observe(document.body, { childList: true, subtree: true });
    });
  });
  await page.locator('#menu-jobs').click();
  return page.evaluate(() => (window as unknown as { listBench: Promise<number> }).listBench);
}

const median = (values: number[]) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)]!;

async function main(): Promise<void> {
  const site = await serveDist();
  const browser = await launchChromium();
  const rows: string[] = [];
  try {
    for (const size of SIZES) {
      const standin = await startStandin();
      const user = standin.createUser({ email: 'bench@example.test', password: 'bench-password' });
      const started = new Date(Date.now() - 3_600_000).toISOString();
      for (let n = 0; n < size; n++) {
        const status = n % 7 === 0 ? 'running' : n % 5 === 0 ? 'failed' : 'succeeded';
        standin.seed('jobs', {
          owner_id: user.id,
          title: `Bracket batch ${n}`,
          instructions: `Check the **drawings** of batch ${n} and price them.`,
          status,
          started_at: started,
          finished_at: status === 'running' ? null : new Date().toISOString(),
          created_at: new Date(Date.now() - n * 60_000).toISOString(),
        });
      }
      const context = await browser.newContext({ locale: 'en-GB', viewport: { width: 1440, height: 900 } });
      await routeToStandin(context, standin);
      const page = await context.newPage();
      await page.goto(site.url);
      await signIn(page, 'bench@example.test', 'bench-password');
      const times: number[] = [];
      for (let run = 0; run < RUNS; run++) {
        await page.locator('#menu-dashboard').click();
        await page.locator('#kpi-active').waitFor();
        await page.waitForTimeout(300);
        times.push(await timeOpen(page));
        await page.locator(`.rk-table tbody tr[id^="job-row-"]`).first().waitFor();
      }
      const drawn = await page.locator('.rk-table tbody tr[id^="job-row-"]').count();
      rows.push(`| ${size} | ${median(times).toFixed(0)} ms | ${Math.min(...times).toFixed(0)}–${Math.max(...times).toFixed(0)} ms | ${drawn} |`);
      await context.close();
      await standin.close();
    }
  } finally {
    await browser.close();
    await site.close();
  }
  console.log(`\nOpening the job list from the side menu, median of ${RUNS} runs (Chromium, 1440×900).\n`);
  console.log('| roots | median | range | rows drawn |');
  console.log('|---|---|---|---|');
  for (const row of rows) console.log(row);
}

await main();
