// Reports what opening and leaving job pages with the heavy viewers leaves behind, in Chromium
// over the built application and the stand-in (WebGL in software): 30 job pages, taking turns
// between a model task (its STEP model and DXF drawing, each in its viewer tab) and a
// quotation task (its two documents in their tabs, then the quotation editor), each page left
// for the job list. Memory is read on the job list, after a garbage collection: at the start,
// after one warm-up round of both pages (code, engine and fonts loaded), after the 30 pages, and
// again once the shared STEP worker's idle time (30 s) has passed. Reports only:
//
//   cd web && npx tsx tests/browser/leavingPages.bench.ts [--pages N]
import { readdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import type { Page } from 'playwright-core';
import { startStandin, type Standin } from '../../standin/server';
import { previewQuotation, type QuoteEngine } from '../../src/quote/engine';
import type { Doc } from '../../src/quote/records';
import { dxfText, line } from '../dxfWriter';
import { loadBuiltQuoteEngine } from '../../standin/builtQuoteEngine';
import { perforatedPlate } from '../stepFixtures';
import { stepBytes } from '../stepWriter';
import { launchChromium } from './chromium';
import { serveDist } from './serveDist';
import { routeToStandin, signIn } from './standinRoute';

const pagesAt = process.argv.indexOf('--pages');
const PAGES = pagesAt > 0 ? Math.max(2, Number(process.argv[pagesAt + 1]) || 30) : 30;
const FIXTURES = join(import.meta.dirname, '../../../quote/tests/fixtures');

function putOutputs(standin: Standin, jobId: string, files: Record<string, string | Uint8Array>): Map<string, string> {
  const ids = new Map<string, string>();
  for (const [name, bytes] of Object.entries(files)) {
    const path = `${jobId}/output/${name}`;
    standin.storage.put('job-artifacts', path, Buffer.from(bytes));
    const [row] = standin.seed('job_artifacts', { job_id: jobId, kind: 'output', name, storage_path: path, size_bytes: Buffer.byteLength(bytes) });
    ids.set(name, row!.id as string);
  }
  return ids;
}

function seed(standin: Standin, owner: string, quoteEngine: QuoteEngine) {
  const model = standin.seed('jobs', { owner_id: owner, title: 'Perforated plate', status: 'succeeded', instructions: 'Model it.', finished_at: new Date().toISOString() })[0]!;
  const entities = Array.from({ length: 400 }, (_, n) => line('CUT', [n, 0], [n + 50, 80 + (n % 17)]));
  const modelFiles = putOutputs(standin, model.id as string, {
    'plate.step': stepBytes(perforatedPlate(12, 10)),
    'plate.dxf': new TextEncoder().encode(dxfText({ layers: [{ name: 'CUT' }], entities })),
  });
  standin.seed('builtin_agents', { id: 'tavelo', name: { 'zh-CN': '报价', en: 'Quotations' }, efforts: ['high'], default_effort: 'high', input_extensions: ['.pdf'] });
  const quote = standin.seed('jobs', { owner_id: owner, title: 'Cabinet', builtin_agent: 'tavelo', status: 'succeeded', last_revision_no: 0 })[0]!;
  const doc = JSON.parse(readFileSync(join(FIXTURES, 'cabinet.json'), 'utf8')) as Doc;
  Object.assign(doc.draft.items![1]!.sheet_parts![0]!, { price_per_kg: 5, density: 7.85 });
  const priced = previewQuotation(quoteEngine, doc, 'QT-20250301-001', '2025-03-01', 'en', false);
  const quoteFiles = putOutputs(standin, quote.id as string, {
    'quotation.html': priced.client_html!,
    'cost-breakdown.html': priced.internal_html!,
    'quotation.json': JSON.stringify(priced.quote),
  });
  return { model: { id: model.id as string, files: modelFiles }, quote: { id: quote.id as string, files: quoteFiles } };
}

type Seeded = ReturnType<typeof seed>;

async function openViewer(page: Page, artifactId: string): Promise<void> {
  await page.locator(`#view-${artifactId}`).click();
  await page.locator(`#viewer-${artifactId} canvas, #viewer-${artifactId} .rk-shadow-doc`).first().waitFor({ timeout: 30_000 });
}

async function visit(page: Page, url: string, seeded: Seeded, n: number): Promise<void> {
  if (n % 2 === 0) {
    await page.goto(`${url}#/jobs/${seeded.model.id}`);
    await openViewer(page, seeded.model.files.get('plate.step')!);
    await page.locator(`#viewer-${seeded.model.files.get('plate.step')!} [data-state="shown"], #viewer-${seeded.model.files.get('plate.step')!} canvas`).first().waitFor();
    await openViewer(page, seeded.model.files.get('plate.dxf')!);
  } else {
    await page.goto(`${url}#/jobs/${seeded.quote.id}`);
    await openViewer(page, seeded.quote.files.get('quotation.html')!);
    await openViewer(page, seeded.quote.files.get('cost-breakdown.html')!);
    await page.locator('#quotation-edit:not([disabled])').click();
    await page.locator('#qe-doc-client .rk-qe-layer').waitFor({ state: 'attached', timeout: 30_000 });
  }
  // Leaving for the job list.
  await page.locator('#menu-jobs').click();
  await page.locator('.rk-table tbody tr[id^="job-row-"]').first().waitFor();
}

/** PSS of Chromium's processes (MB), the page's JS heap (MB), its workers and its canvases. */
async function measure(page: Page, browserPid: number) {
  const cdp = await page.context().newCDPSession(page);
  await cdp.send('HeapProfiler.collectGarbage');
  await page.waitForTimeout(1_000);
  await cdp.send('HeapProfiler.collectGarbage');
  const heap = (await cdp.send('Runtime.getHeapUsage')) as { usedSize: number };
  await cdp.detach();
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
  const seeded = seed(standin, user.id, engine);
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
      rows.push(`| ${what} | ${m.renderer.toFixed(0)} MB | ${m.all.toFixed(0)} MB | ${m.heap.toFixed(1)} MB | ${m.workers} | ${m.canvases} |`);
    show('job list, signed in', await measure(page, browserPid));
    await visit(page, site.url, seeded, 0);
    await visit(page, site.url, seeded, 1);
    show('after one round of both pages', await measure(page, browserPid));
    for (let n = 0; n < PAGES; n++) await visit(page, site.url, seeded, n);
    show(`after ${PAGES} more pages`, await measure(page, browserPid));
    await page.waitForTimeout(32_000);
    show('32 s later (the STEP worker ended)', await measure(page, browserPid));
    if (problems.length) console.log('page errors:', problems);
    await context.close();
  } finally {
    await browser.close();
    await site.close();
    await standin.close();
  }
  console.log(`\nOpening and leaving job pages with the heavy viewers (Chromium, WebGL in SwiftShader), read on the job list after a garbage collection.\n`);
  console.log('| moment | renderer PSS | all Chromium PSS | JS heap | workers | canvases |');
  console.log('|---|---|---|---|---|---|');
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
