// Reports what opening and leaving job pages with the heavy viewers leaves behind, in Chromium
// over the built application and the stand-in (WebGL in software). A round visits three tasks,
// each page left for the job list: a model task (its STEP model and DXF drawing, each in its
// viewer tab), a quotation task (its two documents in their tabs, then the quotation editor)
// and a pack task (its overview, then one part with its flat pattern). Memory is read on the job
// list, after a garbage collection and from a heap snapshot: at the start, after rounds 1, 2, 3
// and every fifth, and again once the shared workers' idle time (30 s) has passed. `--why`
// prints what keeps a few detached shadow roots alive. Reports only:
//
//   cd web && npx tsx tests/browser/leavingPages.bench.ts [--rounds N] [--why]
import { readdirSync, readFileSync } from 'node:fs';
import type { Page } from 'playwright-core';
import { startStandin } from '../../standin/server';
import { loadBuiltQuoteEngine } from '../../standin/builtQuoteEngine';
import { seedLeavingPages, type LeavingPagesTasks } from '../leavingPagesSeed';
import { readHeap } from './heapSnapshot';
import { launchChromium } from './chromium';
import { serveDist } from './serveDist';
import { routeToStandin, signIn } from './standinRoute';

const roundsAt = process.argv.indexOf('--rounds');
const ROUNDS = roundsAt > 0 ? Math.max(1, Number(process.argv[roundsAt + 1]) || 30) : 30;
const WHY = process.argv.includes('--why');

type Seeded = Required<LeavingPagesTasks>;

async function openViewer(page: Page, artifactId: string): Promise<void> {
  await page.locator(`#view-${artifactId}`).click();
  await page.locator(`#viewer-${artifactId} canvas, #viewer-${artifactId} .rk-shadow-doc`).first().waitFor({ timeout: 30_000 });
}

async function leave(page: Page): Promise<void> {
  await page.locator('#menu-jobs').click();
  await page.locator('.rk-table tbody tr[id^="job-row-"]').first().waitFor();
}

async function round(page: Page, url: string, seeded: Seeded): Promise<void> {
  const step = seeded.model.files.get('plate.step')!;
  await page.goto(`${url}#/jobs/${seeded.model.id}`);
  await openViewer(page, step);
  await page.locator(`#viewer-${step} .rk-viewer__info`).waitFor({ timeout: 60_000 });
  const dxf = seeded.model.files.get('plate.dxf')!;
  await openViewer(page, dxf);
  await page.locator(`#viewer-${dxf}-layers`).waitFor({ timeout: 60_000 });
  await leave(page);
  await page.goto(`${url}#/jobs/${seeded.quote.id}`);
  await openViewer(page, seeded.quote.files.get('quotation.html')!);
  await openViewer(page, seeded.quote.files.get('cost-breakdown.html')!);
  await page.locator('#quotation-edit:not([disabled])').click();
  await page.locator('#qe-doc-client .rk-qe-layer').waitFor({ state: 'attached', timeout: 30_000 });
  await leave(page);
  await page.goto(`${url}#/jobs/${seeded.pack.id}`);
  await page.locator('#pack-overview').waitFor({ timeout: 30_000 });
  await page.locator('tr[data-part="P-1"]').click();
  await page.locator('#pack-part canvas').first().waitFor({ timeout: 30_000 });
  await leave(page);
}

/**
 * PSS of Chromium's processes (MB), the page's JS heap (MB), its array buffers (MB), its
 * detached shadow roots and other detached nodes, its workers and its canvases.
 */
async function measure(page: Page, browserPid: number) {
  const cdp = await page.context().newCDPSession(page);
  await cdp.send('HeapProfiler.collectGarbage');
  await page.waitForTimeout(1_000);
  await cdp.send('HeapProfiler.collectGarbage');
  const heap = (await cdp.send('Runtime.getHeapUsage')) as { usedSize: number };
  await cdp.detach();
  const held = await readHeap(page, { paths: WHY ? 3 : 0 });
  for (const path of held.shadowRootRetainers) console.log(`held shadow root:\n  ${path.join('\n  ')}\n`);
  let renderer = 0;
  let all = 0;
  for (const pid of processTree(browserPid)) {
    const kib = pssKib(pid);
    all += kib;
    if (commandLine(pid).includes('--type=renderer')) renderer += kib;
  }
  return {
    renderer: renderer / 1024,
    all: all / 1024,
    heap: heap.usedSize / 1048576,
    buffers: held.arrayBufferBytes / 1048576,
    shadowRoots: held.detachedShadowRoots,
    detached: [...held.detached.values()].reduce((sum, n) => sum + n, 0),
    workers: page.workers().length,
    canvases: await page.locator('canvas').count(),
  };
}

function processTree(pid: number): number[] {
  const found = [pid];
  for (let at = 0; at < found.length; at++) {
    for (const task of safe(() => readdirSync(`/proc/${found[at]}/task`), [] as string[])) {
      const children = safe(() => readFileSync(`/proc/${found[at]}/task/${task}/children`, 'utf8'), '');
      found.push(...children.split(/\s+/).filter(Boolean).map(Number));
    }
  }
  return found;
}
function safe<T>(read: () => T, fallback: T): T {
  try {
    return read();
  } catch {
    return fallback;
  }
}
const commandLine = (pid: number) => safe(() => readFileSync(`/proc/${pid}/cmdline`, 'utf8'), '');
function pssKib(pid: number): number {
  const rollup = safe(() => readFileSync(`/proc/${pid}/smaps_rollup`, 'utf8'), '');
  const match = /^Pss:\s+(\d+)/m.exec(rollup);
  return match ? Number(match[1]) : 0;
}

async function main(): Promise<void> {
  const site = await serveDist();
  const browser = await launchChromium({ webgl: true });
  const standin = await startStandin();
  const user = standin.createUser({ email: 'bench@example.test', password: 'bench-password' });
  const engine = await loadBuiltQuoteEngine();
  if (!engine) throw new Error('the quotation engine is not built: run scripts/build-quote.sh');
  const seeded = seedLeavingPages(standin, user.id, { quoteEngine: engine }) as Seeded;
  const rows: string[] = [];
  try {
    const context = await browser.newContext({ locale: 'en-GB', viewport: { width: 1440, height: 900 } });
    await routeToStandin(context, standin);
    const page = await context.newPage();
    const problems: string[] = [];
    page.on('pageerror', (error) => problems.push(error.message));
    await page.goto(site.url);
    await page.evaluate(() => localStorage.setItem('corvane-locale', 'en'));
    await page.reload();
    await signIn(page, 'bench@example.test', 'bench-password');
    await page.locator('#menu-jobs').click();
    await page.locator('.rk-table tbody tr[id^="job-row-"]').first().waitFor();
    const browserPid = findBrowserPid();
    const show = (what: string, m: Awaited<ReturnType<typeof measure>>) =>
      rows.push(
        `| ${what} | ${m.renderer.toFixed(0)} MB | ${m.all.toFixed(0)} MB | ${m.heap.toFixed(1)} MB | ${m.buffers.toFixed(1)} MB | ${m.shadowRoots} | ${m.detached} | ${m.workers} | ${m.canvases} |`,
      );
    show('job list, signed in', await measure(page, browserPid));
    for (let n = 1; n <= ROUNDS; n++) {
      await round(page, site.url, seeded);
      if (n <= 3 || n % 5 === 0 || n === ROUNDS) show(`after round ${n}`, await measure(page, browserPid));
    }
    await page.waitForTimeout(32_000);
    show('32 s later (the workers ended)', await measure(page, browserPid));
    if (problems.length) console.log('page errors:', problems);
    await context.close();
  } finally {
    await browser.close();
    await site.close();
    await standin.close();
  }
  console.log(`\nOpening and leaving job pages with the heavy viewers (Chromium, WebGL in SwiftShader), read on the job list after a garbage collection.\n`);
  console.log('| moment | renderer PSS | all Chromium PSS | JS heap | array buffers | detached shadow roots | detached nodes | workers | canvases |');
  console.log('|---|---|---|---|---|---|---|---|---|');
  for (const row of rows) console.log(row);
}

/** The Chromium this script launched: its child whose command is chromium. */
function findBrowserPid(): number {
  const pid = readdirSync('/proc')
    .filter((name) => /^\d+$/.test(name))
    .map(Number)
    .find((candidate) => {
      const stat = safe(() => readFileSync(`/proc/${candidate}/stat`, 'utf8'), '');
      const ppid = Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]);
      return ppid === process.pid && /chrom/.test(commandLine(candidate));
    });
  if (pid === undefined) throw new Error('the browser process is not found');
  return pid;
}

await main();
