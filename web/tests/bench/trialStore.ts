// Reports what the local trial's store costs as its stored files grow: the time of a heartbeat's
// row write (the trial worker's own write, every 20 s) and of a row insert through the REST
// gateway, with 0, 100 MiB and 1 GiB of objects kept, the time of each 50 MiB upload on the way
// (through the storage gateway, as the program uploads) and the longest the event loop was held
// meanwhile, and the time the trial takes to start
// over 100 MiB and 1 GiB. It writes into a temporary folder (on the disk of --folder, by
// default the system's temporary folder) and removes it; it measures and never asserts.
//
//   cd web && npx tsx tests/bench/trialStore.ts [--writes N] [--folder DIR]
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { monitorEventLoopDelay, performance } from 'node:perf_hooks';
import { parseArgs } from 'node:util';
import { signedIn } from '../../standin/testing';
import { startTrial } from '../../standin/trial';
import { TRIAL_WORKER_ID } from '../../standin/trialWorker';

const { values } = parseArgs({ options: { writes: { type: 'string', default: '200' }, folder: { type: 'string', default: tmpdir() } } });
const writes = Number(values.writes);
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

try {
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
} finally {
  rmSync(root, { recursive: true, force: true });
}
