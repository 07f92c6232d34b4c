// Reports how the real program's window opens long text outputs: a report in Markdown of 200 KB
// and 1 MB, HTML reports of 300 KB, 1 MB and 10 MB, logs of 100 KB and 50 MB and a text of one
// 20 MB line. For each it gives the time from the click on View to the viewer's first screen and
// to the whole (a report all in, a text's rows all found), the longest the page went without
// answering from the click until 3 s after the whole, the median and longest frame while a text is
// scrolled to its end in 40 steps, and the web process's memory after (its PSS). It measures and
// reports; it asserts nothing. It needs the desktop build (scripts/build-desktop.sh),
// WebKitWebDriver and the stand-in's port (54421) free:
//
//   cd web && xvfb-run -a -s "-screen 0 1920x1080x24" dbus-run-session -- \
//     env WEBKIT_DISABLE_DMABUF_RENDERER=1 LIBGL_ALWAYS_SOFTWARE=1 npx tsx tests/bench/textViewers.ts [name ...]
import { readFileSync } from 'node:fs';
import type { Standin } from '../../standin/server';
import { FILES, GIVE_UP_MS, WATCH, type Watched } from './longOutputs';
import { tree, withSignedInProgram } from './programProcesses';

/** Scrolls the text to its end in 40 steps, a frame each: the frames' times, shortest first. */
const SCROLL = `
  const done = arguments[arguments.length - 1];
  const scroller = document.querySelector('#' + arguments[0] + ' .rk-text-doc');
  if (!scroller) return done(null);
  let step = 0, last = 0;
  const frames = [];
  const next = () => {
    const now = performance.now();
    if (step > 0) frames.push(now - last);
    last = now;
    if (step++ === 40) return done(frames.sort((a, b) => a - b));
    scroller.scrollTop = (scroller.scrollHeight * step) / 40;
    requestAnimationFrame(next);
  };
  requestAnimationFrame(next);
`;

/** The web process's proportional set size: its own memory plus its share of what it maps with others. */
const pssMb = (pid: number) => {
  try {
    return Math.round(Number(/^Pss:\s+(\d+)/m.exec(readFileSync(`/proc/${pid}/smaps_rollup`, 'utf8'))![1]) / 1024);
  } catch {
    return null;
  }
};

async function main(): Promise<void> {
  const wanted = process.argv.slice(2);
  let jobId = '';
  let files: { name: string; size: number; id: string }[] = [];
  const seed = (standin: Standin, owner: string) => {
    const done = new Date().toISOString();
    const [job] = standin.seed('jobs', { owner_id: owner, title: 'Long outputs', status: 'succeeded', started_at: done, finished_at: done, builtin_agent: null, instructions: 'Bench' });
    jobId = String(job!.id);
    files = FILES.filter(([name]) => wanted.length === 0 || wanted.includes(name)).map(([name, make]) => {
      const bytes = Buffer.from(make(), 'utf8');
      const path = `${jobId}/output/${name}`;
      standin.storage.put('job-artifacts', path, bytes, 'application/octet-stream');
      const [row] = standin.seed('job_artifacts', { job_id: jobId, kind: 'output', name, storage_path: path, mime_type: 'application/octet-stream', size_bytes: bytes.length });
      return { name, size: bytes.length, id: String(row!.id) };
    });
  };
  const rows: string[] = [];
  await withSignedInProgram(seed, async ({ session, window, programPid }) => {
    await session.manage().setTimeouts({ script: GIVE_UP_MS });
    for (const file of files) {
      // A fresh page for each file: the one before leaves nothing behind.
      await window.go('/');
      await session.navigate().refresh();
      await window.find('main.rk-content');
      await window.go(`/jobs/${jobId}`);
      await window.find(`#view-${file.id}`);
      await new Promise((settle) => setTimeout(settle, 1_000));
      const viewer = `viewer-${file.id}`;
      await session.executeScript(WATCH, `view-${file.id}`, viewer);
      const started = Date.now();
      let bench: Watched = { shown: null, whole: null, maxGap: 0, gapEnd: 0 };
      while (Date.now() - started < GIVE_UP_MS) {
        bench = await session.executeScript<Watched>('return window.__bench;');
        if (bench.whole !== null) break;
        await new Promise((wait) => setTimeout(wait, 100));
      }
      await new Promise((settle) => setTimeout(settle, 3_000));
      bench = await session.executeScript<Watched>('window.__bench.stop = true; return window.__bench;');
      const frames = file.name.endsWith('.md') || file.name.endsWith('.html') ? null : await session.executeAsyncScript<number[] | null>(SCROLL, viewer);
      const web = tree(programPid).find((p) => p.name.startsWith('WebKitWebProc'));
      const ms = (value: number | null) => (value === null ? `> ${GIVE_UP_MS / 1000} s` : `${Math.round(value)} ms`);
      rows.push(
        `| ${file.name} | ${(file.size / 1e6).toFixed(1)} MB | ${ms(bench.shown)} | ${ms(bench.whole)} | ${Math.round(bench.maxGap)} ms, ending at ${Math.round(bench.gapEnd)} ms | ${frames ? `${Math.round(frames[20]!)} / ${Math.round(frames.at(-1)!)} ms` : '—'} | ${web ? pssMb(web.pid) : '?'} MB |`,
      );
      console.log(rows.at(-1));
    }
    console.log(`\nOpening long outputs in the program window (WebKitGTK, Xvfb), from the click on View; load average ${readFileSync('/proc/loadavg', 'utf8').split(' ').slice(0, 3).join(' ')}.\n`);
    console.log('| file | size | first screen | whole | longest stall (to 3 s after) | frame scrolling (median / longest) | web process (PSS) |');
    console.log('|---|---|---|---|---|---|---|');
    for (const row of rows) console.log(row);
  });
}

await main();
