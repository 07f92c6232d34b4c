// The choices of the new-job form as pure rules: which agent is chosen, which files it takes,
// which workers, engines and efforts are offered, and what the request finally carries.
import { ASK_WAIT_MINUTES, EFFORT_LEVELS, isReservedInput } from '../data/jobModel';
import type { BuiltinAgent, Job, JobArtifact, JobOptions, ReportLanguage, Worker } from '../data/records';
import { cutUnits } from '../ui/fileNames';
import { engineStatusOf, ownWorkers, usableEngines, workerStatusOf, workersForAgent, type WorkerStatus } from '../workers';

/** The value of the agent choice meaning the free-instruction task (administrators only). */
export const CUSTOM_AGENT = 'custom';
/** The value of the worker and engine choices meaning none is fixed. */
export const ANY_CHOICE = 'any';
export const NOTES_MAX_CHARS = 2000;

/**
 * True when pasting `pasted` over the selection [start, end) of `value` makes more than the
 * field's `max` characters, so that the field keeps only the first of them.
 */
export function pasteIsCut(value: string, start: number, end: number, pasted: string, max: number): boolean {
  return value.length - Math.max(0, end - start) + pasted.length > max;
}
/** An agent job's title is cut to this many UTF-16 code units, never halving a character. */
export const AGENT_TITLE_MAX = 200;
export const WORKER_STATUS_ORDER: Readonly<Record<WorkerStatus, number>> = { busy: 0, idle: 1, draining: 2, offline: 3 };

/** The agent of the form: a built-in agent, the custom task, or nothing to choose. */
export type AgentChoice = { kind: 'agent'; agent: BuiltinAgent } | { kind: 'custom' } | { kind: 'none' };

export function enabledAgents(agents: readonly BuiltinAgent[]): BuiltinAgent[] {
  return agents.filter((agent) => agent.enabled).sort((a, b) => a.sort_order - b.sort_order);
}

/** The agent that the search key names, falling back to the first one offered. */
export function chooseAgent(requested: string | null, agents: readonly BuiltinAgent[], isAdmin: boolean): AgentChoice {
  if (requested === CUSTOM_AGENT && isAdmin) return { kind: 'custom' };
  const offered = enabledAgents(agents);
  const agent = offered.find((candidate) => candidate.id === requested) ?? offered[0];
  if (agent) return { kind: 'agent', agent };
  return isAdmin ? { kind: 'custom' } : { kind: 'none' };
}

export function agentOf(choice: AgentChoice): BuiltinAgent | null {
  return choice.kind === 'agent' ? choice.agent : null;
}

/** The custom task takes every file; an agent the names ending in one of its extensions. */
export function acceptsFile(agent: BuiltinAgent | null, name: string): boolean {
  if (!agent) return true;
  const lower = name.toLowerCase();
  return agent.input_extensions.some((extension) => lower.endsWith(extension));
}

export interface AddedFiles<F> {
  files: F[];
  /** The names of the files the agent does not take. */
  ignored: string[];
}

/** Appends the accepted picks to the list; a name already listed is not added twice. */
export function addFiles<F extends { name: string }>(current: readonly F[], picked: readonly F[], agent: BuiltinAgent | null): AddedFiles<F> {
  const files = [...current];
  const ignored: string[] = [];
  for (const file of picked) {
    if (!acceptsFile(agent, file.name)) ignored.push(file.name);
    else if (!files.some((listed) => listed.name === file.name)) files.push(file);
  }
  return { files, ignored };
}

/** The user's own workers that run the agent, busy ones first, then by name. */
export function offeredWorkers(workers: readonly Worker[], userId: string | undefined, agent: BuiltinAgent | null, now = Date.now()): Worker[] {
  const own = workersForAgent(ownWorkers(workers, userId ?? ''), agent?.id);
  const rank = (worker: Worker) => WORKER_STATUS_ORDER[workerStatusOf(worker, now)];
  return own.sort((a, b) => rank(a) - rank(b) || a.name.localeCompare(b.name));
}

/**
 * True when some worker the user's jobs can run on runs the agent: the user's own and the
 * shared ones, all that the workers read lists. Only the user's own are offered to pick from.
 */
export function someWorkerRuns(workers: readonly Worker[], agent: BuiltinAgent | null): boolean {
  return workersForAgent(workers, agent?.id).length > 0;
}

/** The chosen engine when the worker can use it, else its first usable one; none without a worker. */
export function engineFor(worker: Worker | null, chosen: string): string | null {
  if (!worker) return null;
  const usable = usableEngines(worker);
  return usable.includes(chosen) ? chosen : (usable[0] ?? null);
}

export interface EffortChoice {
  value: string;
  /** The engine's own name for the level, when it reports one. */
  fallback: string | null;
}

/** The effort levels offered: the fixed engine's own when it reports them, else the agent's. */
export function effortChoices(agent: BuiltinAgent | null, worker: Worker | null, engine: string | null): EffortChoice[] {
  const reported = engineStatusOf(worker, engine)?.efforts ?? null;
  if (reported) return reported.map((value) => ({ value, fallback: value }));
  return (agent ? agent.efforts : [...EFFORT_LEVELS]).map((value) => ({ value, fallback: null }));
}

export function engineReportsEfforts(worker: Worker | null, engine: string | null): boolean {
  return Boolean(engineStatusOf(worker, engine)?.efforts);
}

/** The effort the select shows: the first preference that is on offer, else the first level. */
export function shownEffort(
  choices: readonly EffortChoice[],
  picked: string | null,
  agent: BuiltinAgent | null,
  worker: Worker | null,
  engine: string | null,
): string | null {
  const engineDefault = engineStatusOf(worker, engine)?.effort_default ?? null;
  const preferences = [picked, agent?.default_effort, 'medium', engineDefault];
  const offered = (value: string | null | undefined) => Boolean(value) && choices.some((choice) => choice.value === value);
  return preferences.find(offered) ?? choices[0]?.value ?? null;
}

/** Without a fixed engine nothing was shown to choose from, so the agent's default goes. */
export function sentEffort(shown: string | null, engine: string | null, agent: BuiltinAgent | null): string {
  if (engine) return shown ?? '';
  return agent?.default_effort || 'medium';
}

export interface TitleFile {
  name: string;
}

/** An agent job's name when none is typed: the agent and the first file, or the date for optional inputs. */
export function automaticTitle(
  agentName: string,
  agent: BuiltinAgent | null,
  newFiles: readonly TitleFile[],
  kept: readonly TitleFile[],
  today: string,
): string {
  if (!agent) return '';
  const first = newFiles[0] ?? kept[0];
  if (first) return `${agentName} · ${first.name}`;
  return agent.inputs_optional ? `${agentName} ${today}` : '';
}

export function sentTitle(typed: string, automatic: string, agent: BuiltinAgent | null): string {
  const trimmed = typed.trim();
  if (!agent) return trimmed;
  return cutUnits(trimmed || automatic, AGENT_TITLE_MAX);
}

export interface SubmitReadiness {
  creating: boolean;
  choice: AgentChoice;
  worker: Worker | null;
  title: string;
  instructions: string;
  fileCount: number;
}

export function canSubmit({ creating, choice, worker, title, instructions, fileCount }: SubmitReadiness): boolean {
  if (creating || choice.kind === 'none') return false;
  if (worker && usableEngines(worker).length === 0) return false;
  if (choice.kind === 'custom') return title.trim() !== '' && instructions.trim() !== '';
  return fileCount > 0 || choice.agent.inputs_optional;
}

export interface OptionInputs {
  effort: string;
  locale: ReportLanguage;
  notes: string;
  askWaitMinutes: number;
  isAgent: boolean;
}

export function jobOptions({ effort, locale, notes, askWaitMinutes, isAgent }: OptionInputs): JobOptions {
  const options: JobOptions = {};
  if (effort) options.effort = effort;
  if (isAgent) {
    options.locale = locale;
    const trimmed = notes.trim();
    if (trimmed) options.notes = trimmed;
  }
  options.ask_wait_minutes = askWaitMinutes;
  return options;
}

/** "0" when the text is not a priority. */
export function priorityOf(text: string): -1 | 0 | 1 {
  const value = Number.parseInt(text, 10);
  return value === -1 || value === 1 ? value : 0;
}

/** The form's settings taken over from the task run again. */
export interface FilledSettings {
  title: string;
  instructions: string;
  worker: string;
  engine: string;
  priority: string;
  effort: string | null;
  locale: ReportLanguage | null;
  notes: string;
  askWaitMinutes: number | null;
  kept: JobArtifact[];
}

export function settingsFrom(root: Job, files: readonly JobArtifact[]): FilledSettings {
  const options = root.options ?? {};
  const wait = options.ask_wait_minutes;
  return {
    title: root.title,
    instructions: root.instructions,
    worker: root.target_worker_id ?? ANY_CHOICE,
    engine: root.engine ?? ANY_CHOICE,
    priority: String(root.priority ?? 0),
    effort: options.effort ?? null,
    locale: options.locale ?? null,
    notes: options.notes ?? '',
    askWaitMinutes: typeof wait === 'number' && (ASK_WAIT_MINUTES as readonly number[]).includes(wait) ? wait : null,
    kept: files.filter((file) => file.kind === 'input' && !isReservedInput(file.name)),
  };
}

/** "⌘ Enter" on Apple platforms, "Ctrl Enter" elsewhere. */
export function shortcutKeys(platform: string): string {
  return /Mac|iPhone|iPad/.test(platform) ? '⌘ Enter' : 'Ctrl Enter';
}
