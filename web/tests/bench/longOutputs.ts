// The long text outputs the window and Chromium benchmarks open, and the watch they install in the
// page: a heartbeat that notes the longest gap, and a look at the viewer's first screen and whole.

/** The longest one file may take to show before it is reported as not shown. */
export const GIVE_UP_MS = 90_000;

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

export const FILES: [string, () => string][] = [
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
export const WATCH = `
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

/** What the watch noted, from the click on View. */
export interface Watched {
  shown: number | null;
  whole: number | null;
  maxGap: number;
  gapEnd: number;
}
