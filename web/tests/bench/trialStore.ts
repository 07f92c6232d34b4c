// Reports what the local trial's store costs as its stored files grow: the time of a heartbeat's
// row write (the trial worker's own write, every 20 s) and of a row insert through the REST
// gateway, with 0, 100 MiB and 1 GiB of objects kept, the time of each 50 MiB upload on the way
// (through the storage gateway, as the program uploads) and the longest the event loop was held
// meanwhile, and the time the trial takes to start
// over 100 MiB and 1 GiB; then a data-import run over price lists of --lines lines each (one
// suggestion a line), its time to the end and how long the event loop was held meanwhile (the
// stretches of 20 ms or more in which nothing else could be answered: their total and the
// longest), and the time the trial then takes to start again over the rows it kept. It writes
// into a temporary folder (on the disk of --folder, by default the system's temporary folder)
// and removes it; it measures and never asserts.
//
//   cd web && npx tsx tests/bench/trialStore.ts [--writes N] [--lines N,N,…] [--only store|import] [--folder DIR]
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { monitorEventLoopDelay, performance } from 'node:perf_hooks';
import { parseArgs } from 'node:util';
import { signedIn } from '../../standin/testing';
import { startTrial } from '../../standin/trial';
import { TRIAL_WORKER_ID } from '../../standin/trialWorker';

const { values } = parseArgs({
  options: {
    writes: { type: 'string', default: '200' },
    lines: { type: 'string', default: '1000,20000,100000' },
    only: { type: 'string' },
    folder: { type: 'string', default: tmpdir() },
  },
});
const writes = Number(values.writes);
const importLines = values.lines.split(',').map(Number);
const MiB = 1024 * 1024;
/** As large as the bucket takes one object. */
const OBJECT_BYTES = 50 * MiB;

const root = mkdtempSync(join(values.folder, 'corvane-trial-bench-'));
const folder = join(root, 'trial');

async function started() {
  const begun = performance.now();
  const trial = await startTrial({ port: 0, folder });
  if (!trial.ok) throw new Error(trial.reason);
  return { trial, ms: performance.now() - begun };
}

function figures(times: number[]): string {
  const sorted = [...times].sort((a, b) => a - b);
  const at = (q: number) => sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))]!.toFixed(2);
  return `median ${at(0.5)} ms, p95 ${at(0.95)} ms, max ${sorted.at(-1)!.toFixed(2)} ms`;
}

const lines: string[] = [];
const say = (line: string) => {
  lines.push(line);
  console.log(line);
};

/** Stretches of at least `atLeastMs` in which a 1 ms timer could not run, until `stop` is called. */
function holds(atLeastMs = 20): { stop: () => { totalMs: number; longestMs: number; count: number } } {
  let last = performance.now();
  let totalMs = 0;
  let longestMs = 0;
  let count = 0;
  let timer: NodeJS.Timeout;
  const tick = () => {
    const now = performance.now();
    const gap = now - last;
    if (gap >= atLeastMs) {
      totalMs += gap;
      longestMs = Math.max(longestMs, gap);
      count++;
    }
    last = now;
    timer = setTimeout(tick, 1);
  };
  timer = setTimeout(tick, 1);
  return {
    stop: () => {
      clearTimeout(timer);
      tick();
      clearTimeout(timer);
      return { totalMs, longestMs, count };
    },
  };
}

/** A data-import job over a price list of `count` lines, each a grade the library lacks, from submission to its end. */
async function importRun(count: number): Promise<void> {
  const trial = await startTrial({ port: 0, folder: join(root, `import-${count}`), workerStepMs: 10 });
  if (!trial.ok) throw new Error(trial.reason);
  try {
    const { standin } = trial;
    const { client } = await signedIn(standin);
    const { data, error } = await client.from('jobs').insert({ title: 'Import', builtin_agent: 'data-import', options: { locale: 'en' } }).select('id').single();
    if (error) throw error;
    const id = String(data.id);
    const text = ['grade;price', ...Array.from({ length: count }, (_, i) => `Q${i};${(i % 900) + 1},25`)].join('\n');
    const path = `${id}/input/list.csv`;
    const upload = await client.storage.from('job-artifacts').upload(path, new TextEncoder().encode(text));
    if (upload.error) throw upload.error;
    const input = await client.from('job_artifacts').insert({ job_id: id, kind: 'input', name: 'list.csv', storage_path: path });
    if (input.error) throw input.error;
    const monitor = holds();
    const begun = performance.now();
    const submitted = await client.rpc('submit_job', { p_job_id: id });
    if (submitted.error) throw submitted.error;
    let status: unknown;
    for (;;) {
      status = standin.db.find('jobs', 'id', id)?.status;
      if (status === 'succeeded' || status === 'failed') break;
      await new Promise((resolve) => setTimeout(resolve, 20));
    }
    const ms = performance.now() - begun;
    const held = monitor.stop();
    const made = standin.db.rows('org_suggestions').filter((row) => row.job_id === id).length;
    say(
      `import of ${String(count).padStart(6)} lines: ${String(status)} in ${(ms / 1000).toFixed(2)} s, ${made} suggestions; event loop held ${(held.totalMs / 1000).toFixed(2)} s in ${held.count} stretch(es) of 20 ms or more, the longest ${held.longestMs.toFixed(0)} ms`,
    );
  } finally {
    await trial.stop();
  }
  const begun = performance.now();
  const again = await startTrial({ port: 0, folder: join(root, `import-${count}`) });
  if (!again.ok) throw new Error(again.reason);
  say(`import of ${String(count).padStart(6)} lines: the trial starts again in ${(performance.now() - begun).toFixed(0)} ms`);
  await again.stop();
}

try {
  if (values.only !== 'import') await storeRuns();
  if (values.only !== 'store') for (const count of importLines) await importRun(count);
} finally {
  rmSync(root, { recursive: true, force: true });
}

async function storeRuns(): Promise<void> {
  let { trial } = await started();
  let kept = 0;
  const filler = Buffer.alloc(OBJECT_BYTES, 0x5a);
  let objects = 0;
  for (const target of [0, 100 * MiB, 1024 * MiB]) {
    const { standin } = trial;
    const { client, userId } = await signedIn(standin);
    const [job] = standin.seed('jobs', { owner_id: userId, title: 'Bench' });
    const uploads: number[] = [];
    const held = monitorEventLoopDelay({ resolution: 1 });
    held.enable();
    while (kept < target) {
      const size = Math.min(OBJECT_BYTES, target - kept);
      const begun = performance.now();
      const { error } = await client.storage.from('job-artifacts').upload(`${String(job!.id)}/input/filler-${++objects}.bin`, size === OBJECT_BYTES ? filler : filler.subarray(0, size));
      if (error) throw error;
      if (size === OBJECT_BYTES) uploads.push(performance.now() - begun);
      kept += size;
    }
    held.disable();
    if (uploads.length > 0) {
      say(`${String(target / MiB).padStart(5)} MiB kept: each 50 MiB upload ${figures(uploads)} (${uploads.length} of them); event loop held at most ${(held.max / 1e6).toFixed(0)} ms meanwhile`);
    }
    const heartbeat: number[] = [];
    for (let i = 0; i < writes; i++) {
      const worker = standin.db.find('workers', 'id', TRIAL_WORKER_ID)!;
      const begun = performance.now();
      standin.db.update('workers', worker, { last_heartbeat_at: new Date().toISOString() });
      heartbeat.push(performance.now() - begun);
    }
    const insert: number[] = [];
    for (let i = 0; i < writes; i++) {
      const begun = performance.now();
      const { error } = await client.from('jobs').insert({ title: `row ${i}` });
      if (error) throw error;
      insert.push(performance.now() - begun);
    }
    say(`${String(target / MiB).padStart(5)} MiB kept: heartbeat write ${figures(heartbeat)}; REST row insert ${figures(insert)}`);
    if (target > 0) {
      await trial.stop();
      const again = await started();
      trial = again.trial;
      say(`${String(target / MiB).padStart(5)} MiB kept: start ${again.ms.toFixed(0)} ms, the bench's resident memory after it ${(process.memoryUsage().rss / MiB).toFixed(0)} MiB`);
    }
  }
  await trial.stop();
}
