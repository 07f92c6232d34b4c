// Reports how the model viewer takes a model of the larger parts' size, four drilled sheets of
// about 1.6 MB that read as about 55,000 triangles (the model page's "#bench" mode): the time
// until it is shown with a new worker and with the running one, the running worker's read alone,
// the longest the page was held meanwhile and as the mesh arrived, and the highest PSS of the
// web process(es) that drew it. In chromium over the built page, and in the desktop window when
// the host's window tests are built (build/desktop). It measures and reports; it asserts nothing.
// The window's web process inherits the environment, so a JavaScriptCore setting given there
// (JSC_maximumWasmDepthForInlining=8, the engine's own default) is measured instead of the host's.
//
//   cd web && unshare -n sh -c 'ip link set lo up && npx tsx tests/bench/stepModelShown.ts'
import { spawn } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { build } from 'vite';
import { launchChromium } from '../browser/chromium';
import { harnessPage } from '../harnessPage';
import { serveDist } from '../browser/serveDist';
import { drilledSheets, stepBytes } from '../stepFixtures';
import { tree } from './programProcesses';

const WEB = resolve(import.meta.dirname, '../..');
const GTK_TESTS = process.env.CORVANE_GTK_TESTS ?? resolve(WEB, '../build/desktop/tests/corvane_gtk_tests');

interface Figures {
  where: string;
  title: string;
  /** The highest PSS seen of the processes that drew the page, in MB. */
  peak: number;
}

function pssKib(pid: number): number {
  try {
    return Number(/^Pss:\s+(\d+)/m.exec(readFileSync(`/proc/${pid}/smaps_rollup`, 'utf8'))?.[1] ?? 0);
  } catch {
    return 0;
  }
}

function commandLine(pid: number): string {
  try {
    return readFileSync(`/proc/${pid}/cmdline`, 'utf8');
  } catch {
    return '';
  }
}

/** Reads, every 200 ms until stopped, the summed PSS of the processes below `root` that `drawsPage` picks; answers the highest. */
function watchPeak(root: number, drawsPage: (pid: number, name: string) => boolean): () => number {
  let peak = 0;
  const timer = setInterval(() => {
    const kib = tree(root).filter(({ pid, name }) => drawsPage(pid, name)).reduce((sum, { pid }) => sum + pssKib(pid), 0);
    peak = Math.max(peak, kib / 1024);
  }, 200);
  return () => {
    clearInterval(timer);
    return Math.round(peak);
  };
}

async function inChromium(): Promise<Figures> {
  const out = mkdtempSync(join(tmpdir(), 'corvane-bench-'));
  try {
    await build({ configFile: join(WEB, 'vite.config.ts'), root: join(WEB, 'tests/desktop/model-page'), logLevel: 'error', plugins: [harnessPage()], build: { outDir: out, emptyOutDir: true } });
    const site = await serveDist(out);
    const browser = await launchChromium({ webgl: true });
    const stop = watchPeak(process.pid, (pid) => commandLine(pid).includes('--type=renderer'));
    try {
      const page = await browser.newPage();
      await page.goto(`${site.url}#bench`);
      await page.waitForFunction(() => /^(bench|model failed)/.test(document.title), undefined, { timeout: 300_000 });
      return { where: 'chromium (SwiftShader)', title: await page.title(), peak: stop() };
    } finally {
      stop();
      await browser.close();
      await site.close();
    }
  } finally {
    rmSync(out, { recursive: true, force: true });
  }
}

async function inDesktopWindow(): Promise<Figures> {
  const where = 'desktop window (WebKitGTK, Xvfb)';
  if (!existsSync(GTK_TESTS)) return { where, title: 'not built: run scripts/build-desktop.sh', peak: 0 };
  const run = spawn(
    'xvfb-run',
    ['-a', '-s', '-screen 0 1920x1080x24', 'dbus-run-session', '--', GTK_TESTS, '--gtest_also_run_disabled_tests', '--gtest_filter=ModelPage.DISABLED_StepModelShown'],
    { env: { ...process.env, WEBKIT_DISABLE_DMABUF_RENDERER: '1', LIBGL_ALWAYS_SOFTWARE: '1' }, stdio: ['ignore', 'pipe', 'ignore'] },
  );
  const stop = watchPeak(run.pid!, (_, name) => name.startsWith('WebKitWebProc'));
  let output = '';
  run.stdout.on('data', (chunk: Buffer) => (output += chunk.toString()));
  const limit = setTimeout(() => run.kill(), 400_000);
  await new Promise((done) => run.on('close', done));
  clearTimeout(limit);
  const line = output.split('\n').find((text) => text.startsWith('step-model-shown '));
  return { where, title: line ? line.slice('step-model-shown '.length) : 'no figure reported', peak: stop() };
}

function describe({ where, title, peak }: Figures): string {
  const match = /^bench (\d+) (\d+) (\d+) (\d+) (\d+)$/.exec(title.trim());
  if (!match) return `  ${where}: ${title}`;
  const [cold, warm, read, hold, arrival] = match.slice(1).map(Number);
  return `  ${where}: shown ${cold} (new worker), ${warm} (running worker); read alone ${read}; longest hold ${hold}, ${arrival} as the mesh arrives; web process peak ${peak} MB`;
}

const bytes = stepBytes(drilledSheets()).length;
const figures = [await inChromium(), await inDesktopWindow()];
console.log(`A STEP model of ${(bytes / 1e6).toFixed(2)} MB (four drilled sheets) in the model viewer (ms)`);
for (const one of figures) console.log(describe(one));
