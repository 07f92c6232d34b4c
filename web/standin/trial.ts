// The local trial of the program: a stand-in whose data outlives it in a file, whose first
// account to sign up is its administrator (the trial has no other way to make one), and which
// lists the built-in agents a hosted backend would.
import { HttpError } from './errors';
import { Standin } from './server';
import { TRIAL_AGENTS } from './trialAgents';
import { keepSaved, readTrialData } from './trialData';

export type TrialStart = { ok: true; standin: Standin; stop(): Promise<void> } | { ok: false; reason: string };

export async function startTrial(options: { port: number; file: string; saveDelayMs?: number }): Promise<TrialStart> {
  const data = readTrialData(options.file);
  if (data.kind === 'unreadable') return { ok: false, reason: data.reason };
  let standin: Standin;
  try {
    standin = new Standin({ port: options.port, firstAccountAdmin: true, restore: data.kind === 'kept' ? data.state : undefined });
  } catch (error) {
    // A kept row that the tables refuse: a bad value, or two rows with one key.
    if (error instanceof HttpError) return { ok: false, reason: error.message };
    throw error;
  }
  await standin.listen();
  // The agents are the hosted backend's list, not the trial's data: listed afresh at every start.
  for (const row of [...standin.db.rows('builtin_agents')]) standin.db.delete('builtin_agents', row);
  standin.seed('builtin_agents', TRIAL_AGENTS);
  const saver = keepSaved(standin, options.file, options.saveDelayMs);
  return {
    ok: true,
    standin,
    stop: async () => {
      await standin.close();
      saver.stop();
      saver.save();
    },
  };
}
