// An agent's questions as the form and the history read them: the rows come from workers, so
// each question is read field by field, and whatever is missing or of the wrong type counts
// as absent.
import type { Json, JobQuestion, QuestionAnswer } from '../data/records';

export interface QuestionOption {
  label: string;
  detail?: string;
}

export interface AgentQuestion {
  /** The id as the worker wrote it (a number, say, or absent): the backend matches answers by it. */
  id?: Json;
  /** The id as text, for element ids, React keys and the history's answers. */
  key: string;
  question: string;
  context?: string;
  /** Empty: free text only. */
  options: QuestionOption[];
  /** The index of the recommended option, or null. */
  recommended: number | null;
  /** What the agent assumes when the answer is unknown. */
  if_unknown?: string;
}

/** The form's state of one question. */
export type AnswerChoice = { kind: 'option'; index: number } | { kind: 'other'; text: string } | { kind: 'unknown' };

type JsonRecord = { [key: string]: Json };

function record(value: Json | undefined): JsonRecord {
  return value !== null && typeof value === 'object' && !Array.isArray(value) ? value : {};
}

function text(value: Json | undefined): string | undefined {
  return typeof value === 'string' && value !== '' ? value : undefined;
}

function index(value: Json | undefined): number | null {
  return typeof value === 'number' && Number.isInteger(value) && value >= 0 ? value : null;
}

/** The text form of a question id, under which the form and the history know the question. */
function idKey(value: Json | undefined): string {
  return typeof value === 'string' ? value : value === undefined || value === null ? '' : JSON.stringify(value);
}

function option(value: Json): QuestionOption {
  const fields = record(value);
  const detail = text(fields.detail);
  return { label: typeof fields.label === 'string' ? fields.label : String(fields.label ?? ''), ...(detail ? { detail } : {}) };
}

export function agentQuestion(value: Json): AgentQuestion {
  const fields = record(value);
  const context = text(fields.context);
  const ifUnknown = text(fields.if_unknown);
  return {
    ...(Object.hasOwn(fields, 'id') ? { id: fields.id } : {}),
    key: idKey(fields.id),
    question: typeof fields.question === 'string' ? fields.question : '',
    options: Array.isArray(fields.options) ? fields.options.map(option) : [],
    recommended: index(fields.recommended),
    ...(context ? { context } : {}),
    ...(ifUnknown ? { if_unknown: ifUnknown } : {}),
  };
}

export function questionsOf(round: Pick<JobQuestion, 'questions'>): AgentQuestion[] {
  return Array.isArray(round.questions) ? round.questions.map(agentQuestion) : [];
}

/** The answers of a closed round by the text form of their question's id (a question's `key`). */
export function answersOf(round: Pick<JobQuestion, 'answers'>): Map<string, QuestionAnswer> {
  const answers = new Map<string, QuestionAnswer>();
  for (const value of Array.isArray(round.answers) ? round.answers : []) {
    if (value === null || typeof value !== 'object' || Array.isArray(value)) continue;
    const fields = record(value);
    const key = idKey(fields.id);
    answers.set(key, { ...(Object.hasOwn(fields, 'id') ? { id: fields.id } : {}), choice: index(fields.choice), text: typeof fields.text === 'string' ? fields.text : null });
  }
  return answers;
}

export function initialAnswer(question: AgentQuestion): AnswerChoice {
  if (question.options.length === 0) return { kind: 'other', text: '' };
  const { recommended } = question;
  return recommended !== null && recommended < question.options.length ? { kind: 'option', index: recommended } : { kind: 'unknown' };
}

export function toQuestionAnswer(question: AgentQuestion, choice: AnswerChoice): QuestionAnswer {
  const id = Object.hasOwn(question, 'id') ? { id: question.id } : {};
  if (choice.kind === 'option') return { ...id, choice: choice.index, text: null };
  const typed = choice.kind === 'other' ? choice.text.trim() : '';
  return { ...id, choice: null, text: typed === '' ? null : typed };
}

/** The answer shown in the history: the option's label, the text in full-width brackets after it, or the fallback. */
export function answerText(question: AgentQuestion, answer: QuestionAnswer | undefined, fallback: string): string {
  const choice = answer?.choice;
  const label = choice !== null && choice !== undefined && choice < question.options.length ? question.options[choice]!.label : null;
  const typed = typeof answer?.text === 'string' ? answer.text.trim() : null;
  if (label !== null && typed) return `${label}（${typed}）`;
  if (label !== null) return label;
  if (typed !== null) return typed;
  return fallback;
}

/** m:ss of the time left, rounded up to whole seconds; minutes are not capped at 59. */
export function formatCountdown(ms: number): string {
  const seconds = Number.isFinite(ms) ? Math.max(0, Math.ceil(ms / 1000)) : 0;
  return `${Math.floor(seconds / 60)}:${String(seconds % 60).padStart(2, '0')}`;
}
