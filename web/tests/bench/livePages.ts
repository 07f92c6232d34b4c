// Reports the CPU the real program's web process spends on the screens where work goes on, with
// the stylesheet's motion and with every animation and transition stopped: the sign-in page at
// rest, the job list and the overview in their first seconds after arriving while jobs run (and
// while new ones come in besides), and the page of a running job after its first 30 s while its
// steps arrive at the local trial's pace (the timeline grows a row each step). User and system
// time from /proc over each window, as a share of one core. It measures and reports; it asserts nothing. It needs
// the desktop build (scripts/build-desktop.sh), WebKitWebDriver and the stand-in's port (54421)
// free, and runs under a virtual display (the window then composites in software):
//
//   cd web && xvfb-run -a -s "-screen 0 1920x1080x24" dbus-run-session -- \
//     env WEBKIT_DISABLE_DMABUF_RENDERER=1 LIBGL_ALWAYS_SOFTWARE=1 npx tsx tests/bench/livePages.ts [seconds]
import { readFileSync } from 'node:fs';
import type { Standin } from '../../standin/server';
import { SimulatedJobWorker } from '../../standin/simulatedJobWorker';
import { busyRun, cpuSeconds, tree, withSignedInProgram, type SignedInProgram } from './programProcesses';

const SECONDS = Number(process.argv[2] ?? 10);
/** The local trial's pace: a step every 1.2 s. */
const STEP_MS = 1200;
/** A running job's page is measured from this long after it was opened. */
const JOB_PAGE_AFTER_MS = 30_000;

/** Stops every animation and transition of the page, the shadow roots' aside. */
const STILL = `
  const sheet = new CSSStyleSheet();
  sheet.replaceSync('*, *::before, *::after { animation: none !important; transition: none !important; }');
  document.adoptedStyleSheets = [...document.adoptedStyleSheets, sheet];
`;

/** The web process's share of a core over the next `seconds`, while `during` runs alongside. */
async function webShare(programPid: number, seconds: number, during?: (signal: AbortSignal) => Promise<void>): Promise<number> {
  const web = tree(programPid).filter((p) => p.name.startsWith('WebKitWebProc'));
  const before = web.map((p) => cpuSeconds(p.pid));
  const start = performance.now();
  const abort = new AbortController();
  const side = during?.(abort.signal);
  await new Promise((done) => setTimeout(done, seconds * 1000));
  abort.abort();
  await side;
  const wall = (performance.now() - start) / 1000;
  return web.reduce((sum, p, at) => sum + (cpuSeconds(p.pid) - before[at]!) / wall, 0);
}

const loadNow = () => readFileSync('/proc/loadavg', 'utf8').split(' ').slice(0, 3).join(' ');
const percent = (share: number) => `${(share * 100).toFixed(1)} %`;

async function main(): Promise<void> {
  let owner = '';
  const seed = (standin: Standin, userId: string) => {
    owner = userId;
    const started = new Date(Date.now() - 90_000).toISOString();
    for (let n = 0; n < 3; n++) standin.seed('jobs', { owner_id: owner, title: `Running ${n}`, status: 'running', started_at: started, builtin_agent: null, instructions: 'Bench' });
    for (let n = 0; n < 20; n++) standin.seed('jobs', { owner_id: owner, title: `Finished ${n}`, status: 'succeeded', started_at: started, finished_at: new Date().toISOString() });
  };
  const rows: [string, number, number][] = [];
  const both = async (program: SignedInProgram, name: string, measure: () => Promise<number>) => {
    const moving = await measure();
    await program.session.executeScript(STILL);
    const still = await measure();
    // The page is loaded again, with its motion.
    await program.session.navigate().refresh();
    rows.push([name, moving, still]);
    console.log(`| ${name} | ${percent(moving)} | ${percent(still)} | load ${loadNow()} |`);
  };

  const atSignIn = async (program: SignedInProgram) => {
    await both(program, `sign-in page at rest, ${SECONDS} s after 3 s`, async () => {
      await new Promise((done) => setTimeout(done, 3_000));
      return webShare(program.programPid, SECONDS);
    });
    await program.window.find('#auth-email');
  };

  await withSignedInProgram(
    seed,
    async (program) => {
      const { standin, window, programPid } = program;
      // New jobs come in and turn running while a list is watched: one every 2 s.
      let arrivals = 0;
      const arriving = async (signal: AbortSignal) => {
        while (!signal.aborted) {
          await new Promise((done) => setTimeout(done, 2_000));
          standin.seed('jobs', { owner_id: owner, title: `Arrived ${arrivals++}`, status: 'running', started_at: new Date().toISOString(), builtin_agent: null, instructions: 'Bench' });
        }
      };
      for (const [name, route, ready] of [
        ['job list', '/jobs', '.rk-table'],
        ['overview', '/', '#kpi-active'],
      ] as const) {
        for (const more of [false, true]) {
          await both(program, `${name} with jobs running${more ? ' and one arriving every 2 s' : ''}, first ${SECONDS} s`, async () => {
            await window.go('/settings');
            await window.find('.rk-page');
            await window.go(route);
            await window.find(ready);
            return webShare(programPid, SECONDS, more ? arriving : undefined);
          });
        }
      }
      await both(program, `running job, a step every ${STEP_MS / 1000} s, ${SECONDS} s after its first ${JOB_PAGE_AFTER_MS / 1000} s`, async () => {
        const [watched] = standin.seed('jobs', { owner_id: owner, title: 'Running, steps arriving', status: 'queued', builtin_agent: null, instructions: 'Bench' });
        const worker = new SimulatedJobWorker(standin, { script: busyRun(60), stepMs: STEP_MS });
        const stop = worker.start();
        try {
          await window.go(`/jobs/${String(watched!.id)}`);
          await window.find('.rk-tl[data-kind="tool_call"]');
          await new Promise((done) => setTimeout(done, JOB_PAGE_AFTER_MS));
          return await webShare(programPid, SECONDS);
        } finally {
          stop();
        }
      });
    },
    atSignIn,
  );
  console.log(`\nThe web process's CPU on live screens (share of one core), with the stylesheet's motion and with all of it stopped.\n`);
  console.log('| screen | with motion | without motion |');
  console.log('|---|---|---|');
  for (const [name, moving, still] of rows) console.log(`| ${name} | ${percent(moving)} | ${percent(still)} |`);
}

await main();
