// The runs of the local trial's worker: for each built-in agent a run that leaves plausible
// outputs of that agent, one for custom tasks, and for an agent revision the agent's run
// answering the revision's request.
import type { Row } from '../db';
import type { Standin } from '../server';
import type { JobScript, JobScriptStep } from '../simulatedJobWorker';
import type { QuoteEngine } from '../../src/quote/engine';
import { revisionScript } from '../revisionScript';
import { customTaskRun } from './customTaskRun';
import { dataImportRun } from './dataImportRun';
import { modelCheckRun } from './modelCheckRun';
import { quotationRun } from './quotationRun';
import { checkAnswer, packAnswer, quotationAnswer } from './revisionAnswers';
import { runContext, type RunContext } from './runContext';
import { sheetMetalPackRun } from './sheetMetalPackRun';

const RUNS: Readonly<Record<string, (ctx: RunContext) => Generator<JobScriptStep>>> = {
  tavelo: quotationRun,
  fennick: modelCheckRun,
  tobin: sheetMetalPackRun,
  'data-import': dataImportRun,
};

/** The agents the trial's worker runs. */
export const TRIAL_RUN_AGENTS = Object.keys(RUNS);
/** The agents whose revisions it takes. */
export const TRIAL_REDO_AGENTS = ['tobin', 'tavelo', 'fennick'];

const isReserved = (name: string) => name.startsWith('_redo/') || name.startsWith('_review/');

/** Picks the run of a job by its agent; a job of an agent the trial does not know fails saying so. */
export function trialScript(standin: Standin, engine: QuoteEngine | null): (job: Row) => JobScript {
  return (job) => {
    const ctx = runContext(standin, job, engine);
    const agent = job.builtin_agent;
    if (agent === null || agent === undefined) return customTaskRun(ctx);
    const run = Object.hasOwn(RUNS, String(agent)) ? RUNS[String(agent)] : undefined;
    if (!run) return [{ kind: 'fail', error: `The local trial's worker does not run the agent ${String(agent)}.`, payload: { code: 'trial_agent_unsupported', agent: String(agent) } }];
    if (job.revision_kind !== 'agent') return run(ctx);
    // A revision runs the agent again over the task's own files, asking nothing, and answers
    // the request with what it handed over.
    if (!TRIAL_REDO_AGENTS.includes(String(agent))) return [{ kind: 'fail', error: "This worker doesn't revise this kind of job, so the revision did not start", payload: { code: 'redo_unsupported' } }];
    const say = (en: string, zh: string) => (ctx.english ? en : zh);
    const answer = agent === 'tobin' ? packAnswer(say) : agent === 'tavelo' ? quotationAnswer(say) : checkAnswer(say);
    return revisionScript(standin, job, { run: run({ ...ctx, inputs: ctx.inputs.filter((name) => !isReserved(name)), askMinutes: 0 }), answer });
  };
}
