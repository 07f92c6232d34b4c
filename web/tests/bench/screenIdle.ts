// Reports the CPU the real program spends on screens at rest: the overview, the job list and
// the page of a running job with its live pill, each over the same seconds of idle time, by
// process (host, web, network), the way scripts/bench-startup.sh measures idle CPU (user and
// system time from /proc over the window, as a share of one core); then the page of a job
// whose steps arrive while it is watched (the simulated worker writes one at the local trial's
// pace: progress, tool calls with their results, thoughts, messages). It measures and reports;
// it asserts nothing. It needs the desktop build (scripts/build-desktop.sh), WebKitWebDriver
// and the backend stand-in's port (54421) free, and runs under a virtual display:
//
//   cd web && xvfb-run -a -s "-screen 0 1920x1080x24" dbus-run-session -- \
//     env WEBKIT_DISABLE_DMABUF_RENDERER=1 LIBGL_ALWAYS_SOFTWARE=1 npx tsx tests/bench/screenIdle.ts [seconds]
import type { Standin } from '../../standin/server';
import { SimulatedJobWorker } from '../../standin/simulatedJobWorker';
import { busyRun, cpuSeconds, tree, withSignedInProgram } from './programProcesses';

const IDLE_SECONDS = Number(process.argv[2] ?? 10);
// The pulses of running work play for some 5 s after they appear, then the screen is at rest.
const SETTLE_MS = 8_000;
/** The local trial's pace: a step every 1.2 s. */
const STEP_MS = 1200;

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

/** A line of the report: each process's share and their sum. */
function row(screen: string, shares: Map<string, number>): string {
  const total = [...shares.values()].reduce((a, b) => a + b, 0);
  const part = (key: string) => `${((shares.get(key) ?? 0) * 100).toFixed(1)} %`;
  return `| ${screen} | ${part('host')} | ${part('web')} | ${part('network')} | ${(total * 100).toFixed(1)} % |`;
}

async function main(): Promise<void> {
  let running!: { id: unknown };
  let owner!: string;
  const seed = (standin: Standin, userId: string) => {
    owner = userId;
    const started = new Date(Date.now() - 90_000).toISOString();
    [running] = standin.seed('jobs', { owner_id: owner, title: 'Running at rest', status: 'running', started_at: started, builtin_agent: null, instructions: 'Bench' }) as [{ id: unknown }];
    standin.seed('job_events', [
      { job_id: running.id, kind: 'progress', message: 'Downloaded 1 input file(s)', payload: null },
      { job_id: running.id, kind: 'agent_message', message: 'Working on it.', payload: null },
    ]);
    for (let n = 0; n < 20; n++) standin.seed('jobs', { owner_id: owner, title: `Finished ${n}`, status: 'succeeded', started_at: started, finished_at: new Date().toISOString() });
  };
  await withSignedInProgram(seed, async ({ standin, window, programPid }) => {
    const screens: [string, string, string][] = [
      ['overview', '/', '#kpi-active'],
      ['job list', '/jobs', `#job-row-${String(running.id)}`],
      ['running job, live pill', `/jobs/${String(running.id)}`, '#job-live'],
    ];
    const rows: string[] = [];
    for (const [name, route, ready] of screens) {
      await window.go(route);
      await window.find(ready);
      await new Promise((done) => setTimeout(done, SETTLE_MS));
      rows.push(row(name, await idleShares(programPid, IDLE_SECONDS)));
    }
    // A job the simulated worker runs while its page is shown: the measure starts once its
    // steps arrive, and ends long before its run does.
    const [watched] = standin.seed('jobs', { owner_id: owner, title: 'Running, steps arriving', status: 'queued', builtin_agent: null, instructions: 'Bench' });
    const worker = new SimulatedJobWorker(standin, { script: busyRun(40), stepMs: STEP_MS });
    const stop = worker.start();
    try {
      await window.go(`/jobs/${String(watched!.id)}`);
      await window.find('.rk-tl[data-kind="tool_call"]');
      // Its motion plays when it is shown, then rests while the steps go on arriving.
      rows.push(row(`running job, a step every ${STEP_MS / 1000} s, first ${IDLE_SECONDS} s`, await idleShares(programPid, IDLE_SECONDS)));
      rows.push(row(`running job, a step every ${STEP_MS / 1000} s, next ${IDLE_SECONDS} s`, await idleShares(programPid, IDLE_SECONDS)));
    } finally {
      stop();
    }
    console.log(`\nIdle CPU over ${IDLE_SECONDS} s per screen (share of one core), after ${SETTLE_MS / 1000} s to settle.\n`);
    console.log('| screen | host | web | network | all |');
    console.log('|---|---|---|---|---|');
    for (const line of rows) console.log(line);
  });
}

await main();
