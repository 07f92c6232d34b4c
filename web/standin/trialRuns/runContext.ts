// What every run of the trial's agents starts from and shares: the job with its inputs and
// options, the answers to its questions, texts in the job's report language, and the opening
// and closing rows a worker writes around the agent's own work.
import type { Row } from '../db';
import { ownerInputNamed, ownerInputs } from '../jobInputs';
import { progress } from '../jobScripts';
import { listedCount } from '../listedOutputs';
import type { Standin } from '../server';
import type { JobScriptStep } from '../simulatedJobWorker';
import type { QuoteEngine } from '../../src/quote/engine';

export interface RunContext {
  standin: Standin;
  job: Row;
  /** The names of the job's input files, in the order they were added. */
  inputs: string[];
  english: boolean;
  /** How long the agent may wait for answers; 0: it must not ask. */
  askMinutes: number;
  /** The quotation engine, when it is built on this machine. */
  engine: QuoteEngine | null;
}

export function runContext(standin: Standin, job: Row, engine: QuoteEngine | null): RunContext {
  const options = (job.options ?? {}) as Row;
  const wait = Number(options.ask_wait_minutes ?? 0);
  return {
    standin,
    job,
    inputs: ownerInputs(standin, job).map((row) => String(row.name)),
    english: options.locale === 'en',
    askMinutes: Number.isFinite(wait) && wait > 0 ? wait : 0,
    engine,
  };
}

/** The stored bytes of the job's input of that name, or null when there is none or it cannot be read. */
export function inputBytes(ctx: RunContext, name: string): Buffer | null {
  return ownerInputNamed(ctx.standin, ctx.job, name) ?? null;
}

/**
 * Outside text (a file name, a cell of a list, a task's title) as plain text inside the
 * Markdown the agents write: every ASCII punctuation mark escaped, so that it never makes an
 * emphasis, a heading, a link or markup; a word joiner (U+2060, unseen) after "http", "www" and
 * before "@", where the Markdown's autolinks would otherwise make an address or an e-mail
 * written out into a link; and its line breaks as spaces, so that it never starts a block.
 */
export const markdownText = (text: string): string =>
  text
    .replace(/[\r\n]+/g, ' ')
    .replace(/[!-/:-@[-`{-~]/g, '\\$&')
    .replace(/(https?|www)(?=\\[:.])/gi, '$1\u2060')
    .replace(/\\@/g, '\u2060\\@');

/** The text in the job's report language. */
export const say = (ctx: RunContext, en: string, zh: string): string => (ctx.english ? en : zh);

export const extensionOf = (name: string): string => name.slice(name.lastIndexOf('.') + 1).toLowerCase();
export const stemOf = (name: string): string => (name.includes('.') ? name.slice(0, name.lastIndexOf('.')) : name);

/** The inputs fetched, the engine started, and the options the agent was given. */
export function* opening(ctx: RunContext): Generator<JobScriptStep> {
  const options = (ctx.job.options ?? {}) as Row;
  if (ctx.inputs.length > 0) {
    yield progress('inputs_downloaded', `Downloaded ${ctx.inputs.length} input file(s)`, { count: ctx.inputs.length, files: ctx.inputs.join(', ') });
  }
  const agent = typeof ctx.job.engine === 'string' ? ctx.job.engine : 'claude-code';
  yield progress('agent_started', `Started engine ${agent}`, { agent });
  if (typeof options.effort === 'string') yield progress('effort_set', `Thinking effort: ${options.effort}`, { effort: options.effort });
  if (typeof options.notes === 'string' && options.notes.trim() !== '') yield progress('notes_applied', 'The notes were passed to the agent');
}

export type Output = Extract<JobScriptStep, { kind: 'output' }>;

/** The outputs, the upload's count (of the outputs the job page lists), and the success with the agent's reply. */
export function* closing(ctx: RunContext, outputs: readonly Output[], summary: string): Generator<JobScriptStep> {
  yield* outputs;
  const count = listedCount(ctx.job.builtin_agent, outputs.map((output) => output.name));
  yield progress('outputs_uploaded', `Uploaded ${count} output file(s)`, { count });
  yield progress('workspace_removed', "Removed the job's temporary files");
  yield { kind: 'succeed', summary };
}

export const agentMessage = (message: string): JobScriptStep => ({ kind: 'event', event: 'agent_message', message });
export const agentThought = (message: string): JobScriptStep => ({ kind: 'event', event: 'agent_thought', message });

/** Today's date where the trial runs, as YYYY-MM-DD. */
export function localDate(now = new Date()): string {
  const pad = (n: number) => String(n).padStart(2, '0');
  return `${now.getFullYear()}-${pad(now.getMonth() + 1)}-${pad(now.getDate())}`;
}
