// The local trial of the program: a stand-in whose data outlives it in a store, whose first
// account to sign up is its administrator (the trial has no other way to make one), which
// lists the built-in agents a hosted backend would, and whose own worker runs the jobs.
import { loadBuiltQuoteEngine } from './builtQuoteEngine';
import { Standin } from './server';
import { TRIAL_AGENTS } from './trialAgents';
import { openTrialStore } from './trialStore';
import { startTrialWorker } from './trialWorker';

export type TrialStart =
  | {
      ok: true;
      standin: Standin;
      /** False when quotation jobs fail for want of the built engine. */
      quoteEngine: boolean;
      /** What the start found and did that its user should hear of, one line each. */
      notes: string[];
      stop(): Promise<void>;
    }
  | {
      ok: false;
      reason: string;
      /** True when the kept data could not be read (and was left as it is); false when the start failed otherwise. */
      unreadable: boolean;
    };

export interface TrialOptions {
  port: number;
  /** The trial's folder: its store and the objects beside it. */
  folder: string;
  /** The worker's pace between steps and its heartbeat interval (tests run faster). */
  workerStepMs?: number;
  heartbeatMs?: number;
}

const textOf = (error: unknown) => (error instanceof Error ? error.message : String(error));

/** Starts the trial, or says in one line why it did not: nothing it meets at the start is thrown. */
export async function startTrial(options: TrialOptions): Promise<TrialStart> {
  const opened = openTrialStore(options.folder);
  if (!opened.ok) return { ...opened, unreadable: true };
  const { store } = opened;
  let standin: Standin;
  try {
    standin = new Standin({ port: options.port, firstAccountAdmin: true, restore: opened.state });
  } catch (error) {
    store.close();
    // A kept row that the tables refuse (a bad value, two rows with one key).
    return { ok: false, reason: textOf(error), unreadable: true };
  }
  let stopWorker = () => {};
  try {
    store.attach(standin);
    const gone = standin.storage.dropFilesOfGoneJobs();
    const notes = gone > 0 ? [...opened.notes, `${gone} stored file(s) of jobs deleted before were removed`] : opened.notes;
    await standin.listen();
    // The agents are the hosted backend's list, not the trial's data: listed afresh at every start.
    standin.db.atomically(() => {
      for (const row of [...standin.db.rows('builtin_agents')]) standin.db.delete('builtin_agents', row);
      standin.seed('builtin_agents', TRIAL_AGENTS);
    });
    const engine = await loadBuiltQuoteEngine();
    stopWorker = startTrialWorker(standin, { engine, stepMs: options.workerStepMs, heartbeatMs: options.heartbeatMs });
    return {
      ok: true,
      standin,
      quoteEngine: engine !== null,
      notes,
      stop: async () => {
        stopWorker();
        await standin.close();
        store.close();
      },
    };
  } catch (error) {
    // A store that cannot be written (a full disk), a port that is taken.
    stopWorker();
    await standin.close().catch(() => {});
    store.close();
    return { ok: false, reason: textOf(error), unreadable: false };
  }
}
