// Reports the STEP worker's time to its first mesh for a perforated plate of 2,006 faces (the
// model page's "#bench" mode): in chromium over the built page, and in the desktop window when
// the host's window tests are built (build/desktop). It measures and reports; it asserts nothing.
//
//   cd web && npx tsx tests/bench/stepFirstMesh.ts
import { execFileSync } from 'node:child_process';
import { existsSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { build } from 'vite';
import { launchChromium } from '../browser/chromium';
import { serveDist } from '../browser/serveDist';

const WEB = resolve(import.meta.dirname, '../..');
const GTK_TESTS = resolve(WEB, '../build/desktop/tests/corvane_gtk_tests');

interface Figures {
  where: string;
  /** A new worker: its module fetched, compiled and started, then the model read. */
  cold: number | null;
  /** The running worker reading the model again. */
  warm: number | null;
  note?: string;
}

function parse(where: string, title: string): Figures {
  const match = /^bench (\d+) (\d+)$/.exec(title.trim());
  return match ? { where, cold: Number(match[1]), warm: Number(match[2]) } : { where, cold: null, warm: null, note: title };
}

async function inChromium(): Promise<Figures> {
  const out = mkdtempSync(join(tmpdir(), 'corvane-bench-'));
  try {
    await build({ configFile: join(WEB, 'vite.config.ts'), root: join(WEB, 'tests/desktop/model-page'), logLevel: 'error', build: { outDir: out, emptyOutDir: true } });
    const site = await serveDist(out);
    const browser = await launchChromium({ webgl: true });
    try {
      const page = await browser.newPage();
      await page.goto(`${site.url}#bench`);
      await page.waitForFunction(() => /^(bench|model failed)/.test(document.title), undefined, { timeout: 300_000 });
      return parse('chromium (SwiftShader)', await page.title());
    } finally {
      await browser.close();
      await site.close();
    }
  } finally {
    rmSync(out, { recursive: true, force: true });
  }
}

function inDesktopWindow(): Figures {
  const where = 'desktop window (WebKitGTK, Xvfb)';
  if (!existsSync(GTK_TESTS)) return { where, cold: null, warm: null, note: 'not built: run scripts/build-desktop.sh' };
  const output = execFileSync(
    'xvfb-run',
    ['-a', '-s', '-screen 0 1920x1080x24', 'dbus-run-session', '--', GTK_TESTS, '--gtest_also_run_disabled_tests', '--gtest_filter=ModelPage.DISABLED_StepWorkerTimeToFirstMesh'],
    { encoding: 'utf8', env: { ...process.env, WEBKIT_DISABLE_DMABUF_RENDERER: '1', LIBGL_ALWAYS_SOFTWARE: '1' }, stdio: ['ignore', 'pipe', 'ignore'], timeout: 400_000 },
  );
  const line = output.split('\n').find((text) => text.startsWith('step-first-mesh '));
  return parse(where, line ? line.slice('step-first-mesh '.length) : 'no figure reported');
}

const figures = [await inChromium(), inDesktopWindow()];
console.log('STEP worker, time to first mesh, perforated plate of 2,006 faces (ms)');
for (const { where, cold, warm, note } of figures) {
  console.log(`  ${where}: ${note ?? `new worker ${cold}, running worker ${warm}`}`);
}
