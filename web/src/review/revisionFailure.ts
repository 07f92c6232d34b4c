// What the revision dialog says when a start failed, what it reads again, and the console
// line that keeps the details.
import { ERROR_CODES } from '../data/backendErrors';
import { isUnreachable } from '../ui/format';
import type { Translate } from './model';
import type { RedoProblem } from './redoCheck';
import { causeText, RedoRefusedError, RevisionNotStartedError, type RevisionStep } from './revisionErrors';

export type Reread = 'comments' | 'workers' | 'agents';

export interface RevisionFailureReason {
  why: string;
  reread: Reread[];
}

/** The backend's refusals of a submission, by a fragment of its message (code 22023). */
const REFUSALS: readonly { fragments: readonly string[]; key: string; reread: Reread[] }[] = [
  { fragments: ['edited since'], key: 'review.dialog.edited', reread: ['comments'] },
  { fragments: ['not a draft of this task'], key: 'review.dialog.taken', reread: ['comments'] },
  { fragments: ['no longer current'], key: 'review.dialog.moved', reread: ['comments'] },
  { fragments: ['files are not all copied'], key: 'review.dialog.notCopied', reread: [] },
  { fragments: ['has no valid redo'], key: 'review.dialog.invalid', reread: [] },
  { fragments: ['chosen worker no longer exists', 'does not run engine', 'does not revise'], key: 'review.dialog.workerRefused', reread: ['workers'] },
];

function codeOf(error: unknown): string | null {
  return error && typeof error === 'object' && 'code' in error && typeof error.code === 'string' ? error.code : null;
}

function causeAndStep(error: unknown): { cause: unknown; step: RevisionStep | null } {
  return error instanceof RevisionNotStartedError ? { cause: error.failure, step: error.step } : { cause: error, step: null };
}

export function revisionFailureReason(t: Translate, error: unknown): RevisionFailureReason {
  const { cause, step } = causeAndStep(error);
  if (isUnreachable(cause)) return { why: t('network.unreachable'), reread: [] };
  const code = codeOf(cause);
  if (code === ERROR_CODES.invalidArguments) {
    const message = causeText(cause);
    const refusal = REFUSALS.find(({ fragments }) => fragments.some((fragment) => message.includes(fragment)));
    if (refusal) return { why: t(refusal.key), reread: refusal.reread };
  }
  if (code === ERROR_CODES.rowGone && step === 'submit') return { why: t('review.dialog.draftGone'), reread: [] };
  if (code === ERROR_CODES.uniqueViolation) return { why: t('review.dialog.opened'), reread: [] };
  if (code === ERROR_CODES.refusedBySecurity && step === 'insert') return { why: t('review.dialog.insertRefused'), reread: ['agents'] };
  return { why: t(`review.dialog.step.${step ?? 'other'}`), reread: [] };
}

const problemDetail = (problem: RedoProblem): string[] =>
  problem.kind === 'invalid' ? [problem.detail] : problem.kind === 'where' ? [`where of ${problem.id}`] : [];

/** The console line of a failed start, in English, with the backend's code when it gave one. */
export function revisionFailureLog(error: unknown): string {
  if (error instanceof RedoRefusedError) return `The database would refuse this revision: ${error.problems.flatMap(problemDetail).join('; ')}`;
  const { cause, step } = causeAndStep(error);
  const code = codeOf(cause);
  return `The revision did not start (${step ?? 'start'}): ${causeText(cause)}${code ? ` [${code}]` : ''}`;
}
