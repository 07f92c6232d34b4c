// The local trial's worker: one simulated worker of the organisation (owned by no user, so
// everyone signed in sees it), kept under a fixed id so that the kept data brings the same
// worker back at every start. It heartbeats on a timer and runs the queued jobs one at a time
// with the trial's runs, a step every second or so, so that a user sees the timeline grow.
import type { Row } from './db';
import type { Standin } from './server';
import { SimulatedJobWorker } from './simulatedJobWorker';
import { SimulatedWorker } from './simulatedWorker';
import { TRIAL_REDO_AGENTS, TRIAL_RUN_AGENTS, trialScript } from './trialRuns';
import type { QuoteEngine } from '../src/quote/engine';

export const TRIAL_WORKER_ID = '7a1a0000-0000-4000-8000-000000000001';
export const TRIAL_WORKER_NAME = 'local-trial';

/** Well inside the 90 s after which the page counts a worker offline. */
const HEARTBEAT_MS = 20_000;
const STEP_MS = 1200;

export interface TrialWorkerOptions {
  /** The quotation engine for quotation jobs; without it they fail, saying why. */
  engine: QuoteEngine | null;
  stepMs?: number;
  heartbeatMs?: number;
}

/**
 * A job the last run of the trial left claimed goes back to the queue; one it left running
 * fails, as it would when its worker died, rather than showing as running for ever.
 */
function recoverInterruptedJobs(standin: Standin): void {
  const { db } = standin;
  for (const job of db.rows('jobs').filter((row) => row.worker_id === TRIAL_WORKER_ID)) {
    if (job.status === 'claimed') {
      db.update('jobs', job, { status: 'queued', worker_id: null });
    } else if (job.status === 'running') {
      // The code gives the page the text in its own language; the message is its English.
      const error = 'The local trial stopped while this job ran.';
      for (const round of db.rows('job_questions').filter((row) => row.job_id === job.id && row.status === 'open')) db.update('job_questions', round, { status: 'cancelled' });
      db.update('jobs', job, { status: 'failed', error, waiting_until: null, finished_at: db.clock.now() });
      db.insert('job_events', { job_id: job.id, kind: 'status', message: 'failed', payload: null });
      db.insert('job_events', { job_id: job.id, kind: 'error', message: error, payload: { code: 'trial_stopped' } });
    }
  }
}

/** Starts the trial's worker; the answered function stops it. Removed by an administrator, it stops until the next start. */
export function startTrialWorker(standin: Standin, options: TrialWorkerOptions): () => void {
  recoverInterruptedJobs(standin);
  const worker = SimulatedWorker.enrol(standin, TRIAL_WORKER_ID, {
    name: TRIAL_WORKER_NAME,
    ownerName: 'Corvane',
    builtinAgents: TRIAL_RUN_AGENTS,
    redoAgents: TRIAL_REDO_AGENTS,
    // Nobody owns it, so nobody signs its engines in or hands it keys.
    loginEngines: [],
    apiKeyEngines: [],
  });
  const jobs = new SimulatedJobWorker(standin, { workerId: TRIAL_WORKER_ID, script: trialScript(standin, options.engine), stepMs: options.stepMs ?? STEP_MS });
  const stops = [worker.start(options.heartbeatMs ?? HEARTBEAT_MS), jobs.start(200)];
  const stop = () => {
    for (const end of stops.splice(0)) end();
  };
  const unwatch = standin.db.onChange(({ table, type, old }) => {
    if (table === 'workers' && type === 'DELETE' && (old as Row | null)?.id === TRIAL_WORKER_ID) stop();
  });
  stops.push(unwatch);
  return stop;
}
