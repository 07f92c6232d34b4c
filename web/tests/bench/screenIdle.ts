// Reports the CPU the real program spends on screens at rest: the overview, the job list and
// the page of a running job with its live pill, each over the same seconds of idle time, by
// process (host, web, network), the way scripts/bench-startup.sh measures idle CPU (user and
// system time from /proc over the window, as a share of one core). It measures and reports;
// it asserts nothing. It needs the desktop build (scripts/build-desktop.sh), WebKitWebDriver
// and the backend stand-in's port (54421) free, and runs under a virtual display:
//
//   cd web && xvfb-run -a -s "-screen 0 1920x1080x24" dbus-run-session -- \
//     env WEBKIT_DISABLE_DMABUF_RENDERER=1 LIBGL_ALWAYS_SOFTWARE=1 npx tsx tests/bench/screenIdle.ts [seconds]
import { mkdtempSync, readdirSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { Capabilities, WebDriver } from 'selenium-webdriver';
import { Executor, HttpClient } from 'selenium-webdriver/http';
import { STANDIN_URL } from '../../build-settings';
import { startStandin } from '../../standin/server';
import { PROGRAM, startDriver } from '../e2e/world';
import { ProgramWindow } from '../e2e/window';

const IDLE_SECONDS = Number(process.argv[2] ?? 10);
// The pulses of running work play for some 5 s after they appear, then the screen is at rest.
const SETTLE_MS = 8_000;
const CLOCK_TICKS = 100;

/** Every process below `pid`, with its name. */
function tree(pid: number): { pid: number; name: string }[] {
  const found: { pid: number; name: string }[] = [];
  const todo = [pid];
  while (todo.length) {
    const current = todo.pop()!;
    let tasks: string[] = [];
    try {
      tasks = readdirSync(`/proc/${current}/task`);
    } catch {
      continue;
    }
    for (const task of tasks) {
      let children: number[] = [];
      try {
        children = readFileSync(`/proc/${current}/task/${task}/children`, 'utf8').split(/\s+/).filter(Boolean).map(Number);
      } catch {
        continue;
      }
      for (const child of children) {
        const stat = readFileSync(`/proc/${child}/stat`, 'utf8');
        found.push({ pid: child, name: stat.slice(stat.indexOf('(') + 1, stat.lastIndexOf(')')) });
        todo.push(child);
      }
    }
  }
  return found;
}

function statOf(pid: number): { name: string; ppid: number } | undefined {
  try {
    const stat = readFileSync(`/proc/${pid}/stat`, 'utf8');
    return { name: stat.slice(stat.indexOf('(') + 1, stat.lastIndexOf(')')), ppid: Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]) };
  } catch {
    return undefined;
  }
}

function programOf(driverPid: number): number | undefined {
  return readdirSync('/proc').filter((name) => /^\d+$/.test(name)).map(Number).find((pid) => {
    const stat = statOf(pid);
    return stat?.ppid === driverPid && stat.name.startsWith('corvane');
  });
}

function cpuSeconds(pid: number): number {
  try {
    const stat = readFileSync(`/proc/${pid}/stat`, 'utf8');
    const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
    return (Number(fields[11]) + Number(fields[12])) / CLOCK_TICKS;
  } catch {
    return 0;
  }
}

/** The share of a core each of the program's processes used over the next `seconds`. */
async function idleShares(programPid: number, seconds: number): Promise<Map<string, number>> {
  const processes = [{ pid: programPid, name: 'host' }, ...tree(programPid)];
  const before = processes.map((p) => cpuSeconds(p.pid));
  const start = performance.now();
  await new Promise((done) => setTimeout(done, seconds * 1000));
  const wall = (performance.now() - start) / 1000;
  const shares = new Map<string, number>();
  processes.forEach((p, at) => {
    const name = p.name.startsWith('WebKitWebProc') ? 'web' : p.name.startsWith('WebKitNetwork') ? 'network' : p.name === 'host' ? 'host' : p.name;
    shares.set(name, (shares.get(name) ?? 0) + (cpuSeconds(p.pid) - before[at]!) / wall);
  });
  return shares;
}

async function main(): Promise<void> {
  try {
    await fetch(STANDIN_URL);
    throw new Error(`something already answers on ${STANDIN_URL}; the built program talks to it`);
  } catch (error) {
    if (String(error).includes('already answers')) throw error;
  }
  const standin = await startStandin({ port: Number(new URL(STANDIN_URL).port) });
  const user = standin.createUser({ email: 'bench@example.test', password: 'bench-password' });
  const started = new Date(Date.now() - 90_000).toISOString();
  const [running] = standin.seed('jobs', { owner_id: user.id, title: 'Running at rest', status: 'running', started_at: started, builtin_agent: null, instructions: 'Bench' });
  standin.seed('job_events', [
    { job_id: running!.id, kind: 'progress', message: 'Downloaded 1 input file(s)', payload: null },
    { job_id: running!.id, kind: 'agent_message', message: 'Working on it.', payload: null },
  ]);
  for (let n = 0; n < 20; n++) standin.seed('jobs', { owner_id: user.id, title: `Finished ${n}`, status: 'succeeded', started_at: started, finished_at: new Date().toISOString() });

  const home = mkdtempSync(join(tmpdir(), 'corvane-idle-'));
  const env = { ...process.env, HOME: home, XDG_DATA_HOME: join(home, 'data'), XDG_CONFIG_HOME: join(home, 'config'), XDG_CACHE_HOME: join(home, 'cache') };
  const { url, process: driver } = await startDriver(env);
  let session: WebDriver | undefined;
  try {
    const capabilities = new Capabilities({ 'webkitgtk:browserOptions': { binary: PROGRAM, args: ['--automation'] } });
    session = await WebDriver.createSession(new Executor(new HttpClient(url)), capabilities);
    const window = new ProgramWindow(session, 'en');
    await session.getSession();
    // The driver's child; its own children are WebKit's web and network processes.
    const programPid = programOf(driver.pid!);
    if (programPid === undefined) throw new Error('the program did not start');
    await window.type('auth-email', 'bench@example.test');
    await window.type('auth-password', 'bench-password');
    await window.click('#auth-submit-btn');
    await window.find('main.rk-content');

    const screens: [string, string, string][] = [
      ['overview', '/', '#kpi-active'],
      ['job list', '/jobs', `#job-row-${running!.id}`],
      ['running job, live pill', `/jobs/${running!.id}`, '#job-live'],
    ];
    const rows: string[] = [];
    for (const [name, route, ready] of screens) {
      await window.go(route);
      await window.find(ready);
      await new Promise((done) => setTimeout(done, SETTLE_MS));
      const shares = await idleShares(programPid, IDLE_SECONDS);
      const total = [...shares.values()].reduce((a, b) => a + b, 0);
      const part = (key: string) => `${((shares.get(key) ?? 0) * 100).toFixed(1)} %`;
      rows.push(`| ${name} | ${part('host')} | ${part('web')} | ${part('network')} | ${(total * 100).toFixed(1)} % |`);
    }
    console.log(`\nIdle CPU over ${IDLE_SECONDS} s per screen (share of one core), after ${SETTLE_MS / 1000} s to settle.\n`);
    console.log('| screen | host | web | network | all |');
    console.log('|---|---|---|---|---|');
    for (const row of rows) console.log(row);
  } finally {
    await session?.quit().catch(() => undefined);
    for (const p of tree(driver.pid!)) {
      try {
        process.kill(p.pid);
      } catch {
        // ended already
      }
    }
    driver.kill();
    await standin.close();
    rmSync(home, { recursive: true, force: true });
  }
}

await main();
