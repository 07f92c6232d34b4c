// Reports what opening and leaving job pages with the heavy viewers leaves behind in the real
// program's window, the rounds of tests/browser/leavingPages.bench.ts driven through WebKitGTK's
// WebDriver: a model task (its STEP model and DXF drawing in their viewer tabs), a quotation
// task (its two documents, then the quotation editor) and a pack task (its overview, then one
// part with its flat pattern), each page left for the job list. The web process's PSS is read on
// the job list after sign-in and after rounds 1, 2, 3 and every fifth, each time once the shared
// workers' idle time (30 s) has passed, so that what is read is what the pages left and not the
// STEP worker's memory, which WebKit counts in the web process. WebKit offers the page no way to
// ask for a garbage collection, so each figure is the least of a few readings; beside it stand
// where the web process's memory lies (smapsBreakdown.ts), its worker threads, and what the
// page's JavaScript heap held after its last full collection (JavaScriptCore's own log of its
// collections, see collectorLog.ts): a page that keeps what it left grows there, while memory
// that only its allocators keep grows in the mappings alone. It needs the desktop build
// (scripts/build-desktop.sh), WebKitWebDriver and the stand-in's port (54421) free, and runs
// under a virtual display. Reports only:
//
//   cd web && xvfb-run -a -s "-screen 0 1920x1080x24" dbus-run-session -- \
//     env WEBKIT_DISABLE_DMABUF_RENDERER=1 LIBGL_ALWAYS_SOFTWARE=1 npx tsx tests/bench/leavingPagesWindow.ts [--rounds N]
import { readdirSync, readFileSync } from 'node:fs';
import { loadBuiltQuoteEngine } from '../../standin/builtQuoteEngine';
import type { ProgramWindow } from '../e2e/window';
import { seedLeavingPages, type LeavingPagesTasks } from '../leavingPagesSeed';
import { CollectorLog } from './collectorLog';
import { tree, withSignedInProgram } from './programProcesses';
import { smapsBreakdown } from './smapsBreakdown';

const roundsAt = process.argv.indexOf('--rounds');
const ROUNDS = roundsAt > 0 ? Math.max(1, Number(process.argv[roundsAt + 1]) || 30) : 30;
// Past the workers' idle time, then a few readings.
const REST_MS = 32_000;
const READINGS = 5;
const READING_MS = 2_000;
const LOAD_MS = 120_000;

const sleep = (ms: number) => new Promise((done) => setTimeout(done, ms));

function pssKib(pid: number): number {
  try {
    return Number(/^Pss:\s+(\d+)/m.exec(readFileSync(`/proc/${pid}/smaps_rollup`, 'utf8'))?.[1] ?? 0);
  } catch {
    return 0;
  }
}

const mb = (kib: number) => `${(kib / 1024).toFixed(0)} MB`;

function workerThreads(pid: number): number {
  try {
    return readdirSync(`/proc/${pid}/task`).filter((task) => readFileSync(`/proc/${pid}/task/${task}/comm`, 'utf8').startsWith('WebCore: Worker')).length;
  } catch {
    return 0;
  }
}

/**
 * The PSS (MB) of the program's web processes and of all its processes, the least over the rest,
 * and, at the last reading, the web processes' mappings by kind and their worker threads.
 */
async function measure(programPid: number) {
  let least = { web: Infinity, all: Infinity };
  await sleep(REST_MS - READINGS * READING_MS);
  for (let n = 0; n < READINGS; n++) {
    await sleep(READING_MS);
    const processes = [{ pid: programPid, name: 'host' }, ...tree(programPid)];
    const web = processes.filter((p) => p.name.startsWith('WebKitWebProc')).reduce((sum, p) => sum + pssKib(p.pid), 0) / 1024;
    const all = processes.reduce((sum, p) => sum + pssKib(p.pid), 0) / 1024;
    least = { web: Math.min(least.web, web), all: Math.min(least.all, all) };
  }
  const webPids = tree(programPid).filter((p) => p.name.startsWith('WebKitWebProc')).map((p) => p.pid);
  const kinds = webPids.map(smapsBreakdown);
  const sum = (kind: keyof ReturnType<typeof smapsBreakdown>) => kinds.reduce((total, k) => total + k[kind].pssKib, 0);
  const mappings = kinds.reduce((total, k) => total + k['small anonymous'].mappings, 0);
  return { ...least, smallAnonymous: `${mb(sum('small anonymous'))} (${mappings})`, mallocHeap: mb(sum('malloc heap')), workers: webPids.reduce((n, pid) => n + workerThreads(pid), 0) };
}

async function leave(window: ProgramWindow): Promise<void> {
  await window.go('/jobs');
  await window.find('.rk-table tbody tr[id^="job-row-"]');
}

async function openViewer(window: ProgramWindow, id: string): Promise<void> {
  await window.click(`#view-${id}`);
}

async function round(window: ProgramWindow, tasks: Required<LeavingPagesTasks>): Promise<void> {
  const step = tasks.model.files.get('plate.step')!;
  const dxf = tasks.model.files.get('plate.dxf')!;
  await window.go(`/jobs/${tasks.model.id}`);
  await openViewer(window, step);
  await window.find(`#viewer-${step} .rk-viewer__info`, LOAD_MS);
  await openViewer(window, dxf);
  await window.find(`#viewer-${dxf}-layers`, LOAD_MS);
  await leave(window);
  await window.go(`/jobs/${tasks.quote.id}`);
  for (const name of ['quotation.html', 'cost-breakdown.html']) {
    const id = tasks.quote.files.get(name)!;
    await openViewer(window, id);
    await window.find(`#viewer-${id} .rk-shadow-doc`, LOAD_MS);
  }
  await window.click('#quotation-edit:not([disabled])');
  await window.deep('#qe-doc-client', '.rk-qe-layer', LOAD_MS);
  await leave(window);
  await window.go(`/jobs/${tasks.pack.id}`);
  await window.click('tr[data-part="P-1"] td');
  await window.find('#pack-part canvas', LOAD_MS);
  await leave(window);
}

async function main(): Promise<void> {
  const engine = await loadBuiltQuoteEngine();
  if (!engine) throw new Error('the quotation engine is not built: run scripts/build-quote.sh');
  let tasks!: Required<LeavingPagesTasks>;
  const rows: string[] = [];
  const collections = new CollectorLog();
  await withSignedInProgram(
    (standin, userId) => {
      tasks = seedLeavingPages(standin, userId, { quoteEngine: engine }) as Required<LeavingPagesTasks>;
    },
    async ({ window, programPid }) => {
      const show = async (what: string) => {
        const { web, all, smallAnonymous, mallocHeap, workers } = await measure(programPid);
        const live = collections.pageLiveMb();
        const heap = live === undefined ? 'none yet' : `${live.toFixed(0)} MB (${collections.pageFullCollections()})`;
        rows.push(`| ${what} | ${web.toFixed(0)} MB | ${smallAnonymous} | ${mallocHeap} | ${workers} | ${heap} | ${all.toFixed(0)} MB |`);
        console.log(rows.at(-1));
      };
      await leave(window);
      await show('job list, signed in');
      for (let n = 1; n <= ROUNDS; n++) {
        await round(window, tasks);
        if (n <= 3 || n % 5 === 0 || n === ROUNDS) await show(`after round ${n}`);
      }
    },
    undefined,
    { env: { JSC_logGC: '1' }, onLine: (line) => collections.read(line) },
  );
  console.log(`\nOpening and leaving job pages with the heavy viewers in the program's window (WebKitGTK, software GL), read on the job list at rest.\n`);
  console.log("| moment | web process PSS | of it small anonymous mappings (count) | malloc heap | worker threads | page's JavaScript heap after its last full collection (full collections so far) | all the program's PSS |");
  console.log('|---|---|---|---|---|---|---|');
  for (const row of rows) console.log(row);
}

await main();
