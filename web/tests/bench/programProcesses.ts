// The real program signed in to a stand-in of its own, for the benchmarks in the program's window,
// and its processes as they find them in /proc.
import { mkdtempSync, readdirSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { Capabilities, WebDriver } from 'selenium-webdriver';
import { Executor, HttpClient } from 'selenium-webdriver/http';
import { STANDIN_URL } from '../../build-settings';
import { startStandin, type Standin } from '../../standin/server';
import type { JobScriptStep } from '../../standin/simulatedJobWorker';
import { PROGRAM, startDriver } from '../e2e/world';
import { ProgramWindow } from '../e2e/window';

const CLOCK_TICKS = 100;

/** The CPU time a process has used so far, user and system, in seconds (0 once it is gone). */
export function cpuSeconds(pid: number): number {
  try {
    const stat = readFileSync(`/proc/${pid}/stat`, 'utf8');
    const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
    return (Number(fields[11]) + Number(fields[12])) / CLOCK_TICKS;
  } catch {
    return 0;
  }
}

/** A run of `calls` tool calls that outlasts a measurement: a progress line, then each call with its result, a thought or a message. */
export function busyRun(calls: number): JobScriptStep[] {
  const steps: JobScriptStep[] = [{ kind: 'event', event: 'progress', message: 'Starting engine', payload: { code: 'agent_started', agent: 'claude-code' } }];
  for (let n = 0; n < calls; n++) {
    const call = `call-${n}`;
    steps.push(
      { kind: 'event', event: 'tool_call', message: `Read drawing-${n}.dxf`, payload: { tool_call_id: call, tool_kind: 'read', input: { path: `drawing-${n}.dxf` } } },
      { kind: 'event', event: 'tool_result', message: '', payload: { tool_call_id: call, output: `${n * 7} entities` } },
      { kind: 'event', event: n % 2 ? 'agent_thought' : 'agent_message', message: `Step ${n}: the bends of part ${n} follow the drawing.` },
    );
  }
  return [...steps, { kind: 'succeed', summary: 'Done.' }];
}

/** Every process below `pid`, with its name. */
export function tree(pid: number): { pid: number; name: string }[] {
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

export function programOf(driverPid: number): number | undefined {
  return readdirSync('/proc').filter((name) => /^\d+$/.test(name)).map(Number).find((pid) => {
    const stat = statOf(pid);
    return stat?.ppid === driverPid && stat.name.startsWith('corvane');
  });
}

export interface SignedInProgram {
  standin: Standin;
  session: WebDriver;
  window: ProgramWindow;
  /** The program's process; its children are WebKit's web and network processes. */
  programPid: number;
}

/**
 * Starts the stand-in on the port the built program talks to, with a user whose rows `seed`
 * writes, then the program under WebDriver in a home folder of its own, hands it to `atSignIn`
 * on its sign-in page, signs in, and hands it to `run`; everything ends with it. `program` adds
 * to the program's environment and hears its error output (see startDriver).
 */
export async function withSignedInProgram(
  seed: (standin: Standin, userId: string) => void,
  run: (program: SignedInProgram) => Promise<void>,
  atSignIn?: (program: SignedInProgram) => Promise<void>,
  program: { env?: NodeJS.ProcessEnv; onLine?: (line: string) => boolean | void } = {},
): Promise<void> {
  try {
    await fetch(STANDIN_URL);
    throw new Error(`something already answers on ${STANDIN_URL}; the built program talks to it`);
  } catch (error) {
    if (String(error).includes('already answers')) throw error;
  }
  const standin = await startStandin({ port: Number(new URL(STANDIN_URL).port) });
  seed(standin, standin.createUser({ email: 'bench@example.test', password: 'bench-password' }).id);
  const home = mkdtempSync(join(tmpdir(), 'corvane-bench-'));
  const env = { ...process.env, HOME: home, XDG_DATA_HOME: join(home, 'data'), XDG_CONFIG_HOME: join(home, 'config'), XDG_CACHE_HOME: join(home, 'cache'), ...program.env };
  const { url, process: driver } = await startDriver(env, program.onLine);
  let session: WebDriver | undefined;
  try {
    const capabilities = new Capabilities({ 'webkitgtk:browserOptions': { binary: PROGRAM, args: ['--automation'] } });
    session = await WebDriver.createSession(new Executor(new HttpClient(url)), capabilities);
    const window = new ProgramWindow(session, 'en');
    await session.getSession();
    const programPid = programOf(driver.pid!);
    if (programPid === undefined) throw new Error('the program did not start');
    if (atSignIn) {
      await window.find('#auth-email');
      await atSignIn({ standin, session, window, programPid });
    }
    await window.type('auth-email', 'bench@example.test');
    await window.type('auth-password', 'bench-password');
    await window.click('#auth-submit-btn');
    await window.find('main.rk-content');
    await run({ standin, session, window, programPid });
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
