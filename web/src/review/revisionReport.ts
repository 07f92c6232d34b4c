// The report a worker writes beside a revision's outputs (`revision.json`): the agent's reply per
// carried comment, what the revision named and changed, and what the worker put back or left out.
// The file is outside input: every element of another shape is skipped, never the whole report.

export type ReplyStatus = 'done' | 'partial' | 'declined';

export interface RevisionReply {
  comment: string;
  status: ReplyStatus | null;
  text: string;
  changed: string[];
}

export interface RevisionWarning {
  code: string;
  zh: string;
  en: string;
}

export interface RevisionReport {
  version: number | null;
  base_job: string | null;
  replies: RevisionReply[];
  scope: { named: string[]; declared: string[] };
  put_back: string[];
  dropped: string[];
  warnings: RevisionWarning[];
  not_reached: string[];
  summary: { target: string; before: string; after: string }[];
}

type Plain = { [key: string]: unknown };

const isPlain = (value: unknown): value is Plain => typeof value === 'object' && value !== null && !Array.isArray(value);
const textOr = (value: unknown, fallback: string): string => (typeof value === 'string' ? value : fallback);
const list = (value: unknown): unknown[] => (Array.isArray(value) ? value : []);
const texts = (value: unknown): string[] => list(value).filter((item): item is string => typeof item === 'string');
const objects = (value: unknown): Plain[] => list(value).filter(isPlain);
const STATUSES: readonly string[] = ['done', 'partial', 'declined'];

/** The report of a `revision.json` text, or null when the text is no JSON object. */
export function parseRevisionReport(text: string): RevisionReport | null {
  let value: unknown;
  try {
    value = JSON.parse(text.startsWith('\uFEFF') ? text.slice(1) : text);
  } catch {
    return null;
  }
  if (!isPlain(value)) return null;
  const scope = isPlain(value.scope) ? value.scope : {};
  return {
    version: typeof value.version === 'number' ? value.version : null,
    base_job: typeof value.base_job === 'string' ? value.base_job : null,
    replies: objects(value.replies).flatMap((reply) =>
      typeof reply.comment === 'string'
        ? [
            {
              comment: reply.comment,
              status: typeof reply.status === 'string' && STATUSES.includes(reply.status) ? (reply.status as ReplyStatus) : null,
              text: textOr(reply.text, ''),
              changed: texts(reply.changed),
            },
          ]
        : [],
    ),
    scope: { named: texts(scope.named), declared: texts(scope.declared) },
    put_back: texts(value.put_back),
    dropped: texts(value.dropped),
    warnings: objects(value.warnings)
      .map((warning) => ({ code: textOr(warning.code, ''), zh: textOr(warning.zh, ''), en: textOr(warning.en, '') }))
      .filter((warning) => warning.zh !== '' || warning.en !== ''),
    not_reached: texts(value.not_reached),
    summary: objects(value.summary).flatMap((entry) =>
      typeof entry.target === 'string' && typeof entry.before === 'string' && typeof entry.after === 'string'
        ? [{ target: entry.target, before: entry.before, after: entry.after }]
        : [],
    ),
  };
}

/** The warning in the UI language, else in the other one. */
export function warningText(warning: RevisionWarning, language: string): string {
  if (language.startsWith('zh')) return warning.zh !== '' ? warning.zh : warning.en;
  return warning.en !== '' ? warning.en : warning.zh;
}

export interface CommentAnswer {
  reply: RevisionReply | null;
  notReached: boolean;
  /** The comment had no target. */
  whole: boolean;
}

export function answerFor(report: RevisionReport, commentId: string, whole: boolean): CommentAnswer {
  return {
    reply: report.replies.find((reply) => reply.comment === commentId) ?? null,
    notReached: report.not_reached.includes(commentId),
    whole,
  };
}
