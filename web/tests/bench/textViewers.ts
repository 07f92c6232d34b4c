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
import { tree, withSignedInProgram } from './programProcesses';

/** The longest one file may take to show before it is reported as not shown. */
const GIVE_UP_MS = 90_000;

function report(chars: number): string {
  const parts: string[] = ['# Inspection report\n'];
  for (let n = 1; parts.join('').length < chars; n++) {
    parts.push(`## Part ${n}: bracket P-${n}\n\nThe part **P-${n}** is cut from 2 mm steel (\`S235\`), see [drawing](https://example.com/${n}). It has ${n % 9} holes and one bend; 零件 ${n} 折弯半径 2 mm。\n\n`);
    parts.push(`- thickness: 2 mm\n- finish: *powder coat*\n- quantity: ${(n % 7) + 1}\n\n`);
    parts.push(`| item | value | note |\n|---|---|---|\n${Array.from({ length: 6 }, (_, i) => `| row ${i} | ${i * n} | ok |\n`).join('')}\n`);
    parts.push('```\nG01 X10 Y20\nG02 X30 Y40 I5 J5\n```\n\n');
  }
  return parts.join('');
}

function htmlReport(bytes: number): string {
  const rows: string[] = [];
  let size = 0;
  for (let n = 1; size < bytes; n++) {
    const row = `<tr><td>P-${n}</td><td>bracket ${n}</td><td class="num">${(n * 1.37).toFixed(2)}</td><td>零件 ${n}</td></tr>\n`;
    rows.push(row);
    size += row.length;
  }
  return `<!doctype html><html><head><style>td { padding: 2px 6px; } .num { text-align: right; }</style></head><body><h1>Cut list</h1><table>${rows.join('')}</table></body></html>`;
}

function log(bytes: number): string {
  const lines: string[] = [];
  let size = 0;
  for (let n = 0; size < bytes; n++) {
    const line = `2026-06-15T12:${String(Math.floor(n / 60) % 60).padStart(2, '0')}:${String(n % 60).padStart(2, '0')}Z worker step ${n}: cut part P-${n % 500} at 1.5 mm, ok\n`;
    lines.push(line);
    size += line.length;
  }
  return lines.join('');
}

const FILES: [string, () => string][] = [
  ['report-200k.md', () => report(200_000)],
  ['report-1m.md', () => report(1_000_000)],
  ['report-300k.html', () => htmlReport(300_000)],
  ['report-1m.html', () => htmlReport(1_000_000)],
  ['report-10m.html', () => htmlReport(10_000_000)],
  ['log-100k.log', () => log(100_000)],
  ['log-50m.log', () => log(50_000_000)],
  ['line-20m.txt', () => 'x'.repeat(20_000_000)],
];

/** Installed in the page: a heartbeat that notes the longest gap, and a watch for the viewer's screens. */
const WATCH = `
  const [button, viewer] = arguments;
  const bench = { start: 0, shown: null, whole: null, maxGap: 0, gapEnd: 0 };
  window.__bench = bench;
  let last = performance.now();
  const beat = () => {
    const now = performance.now();
    if (now - last > bench.maxGap) [bench.maxGap, bench.gapEnd] = [now - last, now - bench.start];
    last = now;
    if (!bench.stop) setTimeout(beat, 5);
  };
  setTimeout(beat, 5);
  const look = () => {
    const element = document.getElementById(viewer);
    const now = performance.now();
    if (bench.shown === null && element && !element.classList.contains('rk-viewer--loading')) bench.shown = now - bench.start;
    const pdf = document.getElementById(viewer + '-pdf');
    const busy = element && element.querySelector('[aria-busy="true"]');
    if (bench.shown !== null && bench.whole === null && !busy && (!pdf || !pdf.hasAttribute('disabled'))) bench.whole = now - bench.start;
    if (bench.whole === null) requestAnimationFrame(look);
  };
  bench.start = performance.now();
  document.getElementById(button).click();
  requestAnimationFrame(look);
`;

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
      type Bench = { shown: number | null; whole: number | null; maxGap: number; gapEnd: number };
      let bench: Bench = { shown: null, whole: null, maxGap: 0, gapEnd: 0 };
      while (Date.now() - started < GIVE_UP_MS) {
        bench = await session.executeScript<Bench>('return window.__bench;');
        if (bench.whole !== null) break;
        await new Promise((wait) => setTimeout(wait, 100));
      }
      await new Promise((settle) => setTimeout(settle, 3_000));
      bench = await session.executeScript<Bench>('window.__bench.stop = true; return window.__bench;');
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
