// One world for the roads: the local trial's backend stand-in (with its own worker) on the port
// the built application talks to, a home folder of the program's own, and the real program
// started by WebKitGTK's WebDriver in its window. The suite runs under a virtual display.
import { spawn, type ChildProcess } from 'node:child_process';
import { mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { Capabilities, WebDriver } from 'selenium-webdriver';
import { Executor, HttpClient } from 'selenium-webdriver/http';
import { STANDIN_URL } from '../../build-settings';
import type { Standin } from '../../standin/server';
import { startTrial } from '../../standin/trial';
import type { Language } from '../../src/i18n/languages';
import { writeInputs } from './inputs';
import { faultsOf, keepCore, kernelFaultReports, watchWebProcesses } from './webProcessCrashes';
import { ProgramWindow } from './window';

const ROOT = resolve(import.meta.dirname, '../../..');
/** The program as scripts/build-desktop.sh leaves it, built to allow automation. */
export const PROGRAM = process.env.CORVANE_PROGRAM ?? join(ROOT, 'build/desktop/corvane');
/** Where the pictures of the window go: the test results, as CI keeps them. */
export const SCREENSHOTS = join(process.env.CORVANE_TEST_RESULTS ?? join(ROOT, 'build/test-results'), 'e2e-screenshots');
/** Where a crashed web process's core file and backtrace go: the test results too. */
const CRASHES = join(process.env.CORVANE_TEST_RESULTS ?? join(ROOT, 'build/test-results'), 'e2e-crashes');
const INVITE = 'E2E-INVITE';

function freePort(): Promise<number> {
  return new Promise((done, failed) => {
    const server = createServer();
    server.once('error', failed);
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address() as { port: number };
      server.close(() => done(port));
    });
  });
}

/** Whether anything answers on `url` (any status), or with success only. */
async function answers(url: string, { ok = false } = {}): Promise<boolean> {
  try {
    const response = await fetch(url);
    return !ok || response.ok;
  } catch {
    return false;
  }
}

/** The user's folders as the program finds them: all under one temporary home. */
function makeHome() {
  const home = mkdtempSync(join(tmpdir(), 'corvane-e2e-'));
  const downloads = join(home, 'Downloads');
  const config = join(home, 'config');
  mkdirSync(downloads);
  mkdirSync(config);
  writeFileSync(join(config, 'user-dirs.dirs'), `XDG_DOWNLOAD_DIR="${downloads}"\n`);
  // WebKit's own renderer (not the one WEBKIT_DISABLE_DMABUF_RENDERER falls back to, under which
  // the driver's screenshots of a settled page never come back) over software GL. Pages are painted
  // on the CPU: Mesa's software rasteriser races when WebKit's GPU painting threads share textures
  // with the compositor, and the web process then dies in it (which ends the WebDriver session).
  const { WEBKIT_DISABLE_DMABUF_RENDERER: _, ...inherited } = process.env;
  const env = {
    ...inherited,
    HOME: home,
    XDG_CONFIG_HOME: config,
    XDG_DATA_HOME: join(home, 'data'),
    XDG_CACHE_HOME: join(home, 'cache'),
    LIBGL_ALWAYS_SOFTWARE: '1',
    WEBKIT_SKIA_ENABLE_CPU_RENDERING: '1',
  };
  return { home, downloads, env };
}

/**
 * What the window prints when WebKit's web process ended unexpectedly under its page (the page is
 * then started again, which ends the WebDriver session). A page stopped for its memory use is told
 * otherwise: that one may well be the page's own doing.
 */
const PAGE_CRASHED = "the window's page crashed";

/**
 * WebKitGTK's WebDriver on a free port; the program it starts inherits its environment. Each
 * whole line of the error output of both is handed to `onLine` and passed on, unless `onLine`
 * answers true (it took the line for itself).
 */
export async function startDriver(
  env: NodeJS.ProcessEnv,
  onLine: (line: string) => boolean | void = () => undefined,
  { cwd }: { cwd?: string } = {},
): Promise<{ url: string; process: ChildProcess }> {
  const port = await freePort();
  // Started in `cwd` with core files allowed, so that a crashing web process (which inherits
  // both) leaves its core there.
  const driver = spawn('sh', ['-c', 'ulimit -c unlimited 2>/dev/null; exec WebKitWebDriver "$@"', 'sh', `--port=${port}`], { env, cwd, stdio: ['ignore', 'inherit', 'pipe'] });
  let partial = '';
  const pass = (line: string) => {
    if (onLine(line) !== true) process.stderr.write(`${line}\n`);
  };
  driver.stderr!.on('data', (chunk: Buffer) => {
    const lines = (partial + chunk.toString('utf8')).split('\n');
    partial = lines.pop()!;
    lines.forEach(pass);
  });
  driver.stderr!.on('end', () => partial && pass(partial));
  const url = `http://127.0.0.1:${port}`;
  for (let tries = 0; tries < 100; tries++) {
    if (driver.exitCode !== null) throw new Error(`WebKitWebDriver ended with ${driver.exitCode}`);
    if (await answers(`${url}/status`, { ok: true })) return { url, process: driver };
    await new Promise((done) => setTimeout(done, 100));
  }
  driver.kill();
  throw new Error('WebKitWebDriver did not answer');
}

/** The live (not yet reaped) processes the driver started: the program. */
function programsOf(driver: ChildProcess): number[] {
  const found: number[] = [];
  for (const name of readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    let stat: string;
    try {
      stat = readFileSync(`/proc/${name}/stat`, 'utf8');
    } catch {
      continue; // ended meanwhile
    }
    // "pid (comm) state ppid ...": the name may hold spaces, so read after its closing bracket.
    const [state, ppid] = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
    if (Number(ppid) === driver.pid && state !== 'Z') found.push(Number(name));
  }
  return found;
}

export interface World {
  language: Language;
  standin: Standin;
  invite: string;
  downloads: string;
  /** The files of ./inputs.ts on disk, for the program's file choosers. */
  inputs: ReturnType<typeof writeInputs>;
  /** The jobs the roads made, by a name the road gives them (the agent's id for road 2's). */
  jobs: Map<string, string>;
  window: ProgramWindow;
  /** A picture of the window into the test results, named after this run's language and `name`. */
  picture(name: string): Promise<string>;
  /** Whether the program has ended (closed its window and exited). */
  programEnded(): Promise<boolean>;
  /**
   * What told of crashes of WebKit's web process under the page since the last call: the window's
   * notices, the faults the kernel reported meanwhile of that process, and where its core file and
   * backtrace were kept. Empty when the window told of none.
   */
  takePageCrashes(): string[];
  /** Ends the program and starts it again over the same folders (and the same backend). */
  restart(): Promise<void>;
  close(): Promise<void>;
}

/** A fresh trial backend, a fresh home, and the program in its window showing its first page. */
export async function startWorld(language: Language): Promise<World> {
  if (await answers(STANDIN_URL)) throw new Error(`something already answers on ${STANDIN_URL}; the program built without backend settings talks to it`);
  const { home, downloads, env } = makeHome();
  // The trial's worker at a brisker pace than a person watching needs; still a step at a time.
  const trial = await startTrial({ port: Number(new URL(STANDIN_URL).port), folder: join(home, 'trial'), workerStepMs: 400 });
  if (!trial.ok) throw new Error(trial.reason);
  trial.standin.seed('invitations', { code: INVITE, max_uses: 100, note: 'e2e' });

  const crashNotices: string[] = [];
  let kernelSeen = new Set(kernelFaultReports());
  let crashes = 0;
  const heard = (line: string) => {
    if (line.includes(PAGE_CRASHED)) crashNotices.push(line);
  };
  const cores = join(home, 'cores');
  mkdirSync(cores, { recursive: true });
  const watchers: ReturnType<typeof watchWebProcesses>[] = [];
  const startWatched = async () => {
    const started = await startDriver(env, heard, { cwd: cores });
    watchers.push(watchWebProcesses(started.process.pid!));
    return started;
  };
  let driver = await startWatched();
  const open = async () => {
    const capabilities = new Capabilities({ 'webkitgtk:browserOptions': { binary: PROGRAM, args: ['--automation'] } });
    const session = await WebDriver.createSession(new Executor(new HttpClient(driver.url)), capabilities);
    return new ProgramWindow(session, language);
  };
  const end = async (window: ProgramWindow) => {
    await window.driver.quit().catch(() => undefined);
    // A program that held its close (unsaved input) is still running: it is ended here.
    for (const pid of programsOf(driver.process)) process.kill(pid);
    driver.process.kill();
  };

  const world: World = {
    language,
    standin: trial.standin,
    invite: INVITE,
    downloads,
    inputs: writeInputs(join(home, 'inputs')),
    jobs: new Map(),
    window: await open(),
    picture: (name) => world.window.screenshot(SCREENSHOTS, `${language}-${name}`),
    programEnded: async () => programsOf(driver.process).length === 0,
    takePageCrashes: () => {
      if (crashNotices.length === 0) return [];
      const reports = kernelFaultReports();
      const ids = new Set(watchers.flatMap((watcher) => [...watcher.ids]));
      const own = faultsOf(reports.filter((line) => !kernelSeen.has(line)), ids);
      kernelSeen = new Set(reports);
      const executable = watchers.map((watcher) => watcher.executable()).find(Boolean);
      const core = keepCore(cores, CRASHES, `${language}-crash-${++crashes}`, executable);
      return [...crashNotices.splice(0), ...own.map((line) => `kernel: ${line}`), ...core];
    },
    restart: async () => {
      await end(world.window);
      driver = await startWatched();
      world.window = await open();
    },
    close: async () => {
      for (const watcher of watchers) watcher.stop();
      await end(world.window);
      await trial.stop();
      rmSync(home, { recursive: true, force: true });
    },
  };
  return world;
}
