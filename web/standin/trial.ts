// The local trial of the program: a stand-in whose data outlives it in a store, whose first
// account to sign up is its administrator (the trial has no other way to make one), which
// lists the built-in agents a hosted backend would, and whose own worker runs the jobs.
import { loadBuiltQuoteEngine } from './builtQuoteEngine';
import { HttpError } from './errors';
import { Standin } from './server';
import { TRIAL_AGENTS } from './trialAgents';
import { openTrialStore } from './trialStore';
import { startTrialWorker } from './trialWorker';

export type TrialStart =
  | { ok: true; standin: Standin; /** False when quotation jobs fail for want of the built engine. */ quoteEngine: boolean; stop(): Promise<void> }
  | { ok: false; reason: string };

export interface TrialOptions {
  port: number;
  /** The trial's folder: its store and the objects beside it. */
  folder: string;
  /** The worker's pace between steps and its heartbeat interval (tests run faster). */
  workerStepMs?: number;
  heartbeatMs?: number;
}

export async function startTrial(options: TrialOptions): Promise<TrialStart> {
  const opened = openTrialStore(options.folder);
  if (!opened.ok) return opened;
  const { store } = opened;
  let standin: Standin;
  try {
    standin = new Standin({ port: options.port, firstAccountAdmin: true, restore: opened.state });
    store.attach(standin);
  } catch (error) {
    store.close();
    // A kept row that the tables refuse (a bad value, two rows with one key), or a store that cannot be written.
    if (error instanceof HttpError) return { ok: false, reason: error.message };
    throw error;
  }
  await standin.listen();
  // The agents are the hosted backend's list, not the trial's data: listed afresh at every start.
  for (const row of [...standin.db.rows('builtin_agents')]) standin.db.delete('builtin_agents', row);
  standin.seed('builtin_agents', TRIAL_AGENTS);
  const engine = await loadBuiltQuoteEngine();
  const stopWorker = startTrialWorker(standin, { engine, stepMs: options.workerStepMs, heartbeatMs: options.heartbeatMs });
  return {
    ok: true,
    standin,
    quoteEngine: engine !== null,
    stop: async () => {
      stopWorker();
      await standin.close();
      store.close();
    },
  };
}
