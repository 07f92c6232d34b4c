// The limits a revision request is held to, tested before anything is written: the backend
// tests them again on submission, and what it would refuse is better said before a draft, its
// copies and its clean-up exist.
import { canonicalJsonBytes } from '../data/canonicalJson';
import { REDO_PREFIX, REVIEW_PREFIX } from '../data/jobModel';
import { isValidPartId, type Translate } from './model';
import { isRedoTarget, isReservedNameUnder, REDO_LIMITS, REVISION_AGENTS, type RedoRequest } from './redoRequest';
import { isPackAgent } from './revisions';

export type RedoProblem =
  | { kind: 'empty' }
  | { kind: 'comments' | 'parts' | 'files'; count: number; max: number }
  /** The comment's `where` is over its byte limit. */
  | { kind: 'where'; id: string }
  /** `detail` names the fault in English, for the log. */
  | { kind: 'invalid'; detail: string };

const UUID = /^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$/i;
const codePoints = (text: string) => Array.from(text).length;

/** The first fault of a comment, as the log names it; null when it has none. */
function commentFault(agent: string, comment: RedoRequest['comments'][number]): string | null {
  const { id, text, target, files } = comment;
  if (!UUID.test(id)) return `comment ${id} has no uuid`;
  const length = codePoints(text);
  if (length < 1 || length > REDO_LIMITS.text) return `comment ${id} has ${length} characters`;
  if (target !== null && !isRedoTarget(agent, target)) return `comment ${id} targets ${target}`;
  if (files.length > REDO_LIMITS.commentFiles) return `comment ${id} has ${files.length} files`;
  if (new Set(files).size < files.length) return `comment ${id} names a file twice`;
  if (!files.every((name) => isReservedNameUnder(name, `${REVIEW_PREFIX}${id}/`))) return `comment ${id} names a file outside ${REVIEW_PREFIX}${id}/`;
  return null;
}

/** What the backend would refuse in the request for a version of the agent; empty when nothing. */
export function checkRedoRequest(agent: string | null | undefined, request: RedoRequest): RedoProblem[] {
  if (!agent || !REVISION_AGENTS.includes(agent)) return [{ kind: 'invalid', detail: `${agent || 'a custom job'} has no revisions` }];
  const problems: RedoProblem[] = [];
  const counted = [
    ['comments', request.comments.length, REDO_LIMITS.comments],
    ['parts', request.parts.length, REDO_LIMITS.parts],
    ['files', request.files.length, REDO_LIMITS.files],
  ] as const;
  for (const [kind, count, max] of counted) if (count > max) problems.push({ kind, count, max });

  for (const comment of request.comments) {
    const fault = commentFault(agent, comment);
    if (fault) problems.push({ kind: 'invalid', detail: fault });
    else if (canonicalJsonBytes(comment.where) > REDO_LIMITS.whereBytes) problems.push({ kind: 'where', id: comment.id });
  }
  for (const name of request.files) {
    if (!isReservedNameUnder(name, REDO_PREFIX) && !isReservedNameUnder(name, REVIEW_PREFIX)) {
      problems.push({ kind: 'invalid', detail: `file ${name} is no name under ${REDO_PREFIX} or ${REVIEW_PREFIX}` });
    }
  }
  if (request.parts.length > 0 && !isPackAgent(agent)) problems.push({ kind: 'invalid', detail: `${agent} redoes no parts` });
  for (const part of request.parts) {
    if (!isValidPartId(part.id)) problems.push({ kind: 'invalid', detail: `part ${part.id} can't be named` });
    if (part.note !== undefined && codePoints(part.note) > REDO_LIMITS.text) problems.push({ kind: 'invalid', detail: `part ${part.id}'s note is too long` });
  }
  if (request.comments.length === 0 && request.parts.length === 0) problems.push({ kind: 'empty' });
  return problems;
}

/** The problem as the revision dialog says it. */
export function redoProblemText(problem: RedoProblem, t: Translate): string {
  switch (problem.kind) {
    case 'empty':
      return t('review.dialog.empty');
    case 'comments':
      return t('review.dialog.tooManyComments', { n: problem.count, max: problem.max });
    case 'parts':
      return t('review.dialog.tooManyParts', { n: problem.count, max: problem.max });
    case 'files':
      return t('review.dialog.tooManyFiles', { n: problem.count, max: problem.max });
    case 'where':
    case 'invalid':
      return t('review.dialog.invalid');
  }
}
