// The rules of the revision dialog that need no screen: the efforts offered and the one chosen,
// what blocks the start (first that applies), and what a failed start says.
import type { BuiltinAgent, Job, Worker } from '../data/records';
import { effortLabel } from '../ui/format';
import type { Translate } from './model';
import { redoProblemText, type RedoProblem } from './redoCheck';
import { RedoRefusedError, RevisionFilesLostError } from './revisionErrors';
import { revisionFailureReason, type Reread } from './revisionFailure';
import { openVersionBlock } from './revisions';
import { engineStatusOf } from '../workers';
import { revisionNo } from '../data/jobModel';

const PLAIN_EFFORTS = ['low', 'medium', 'high', 'max'];

export interface EffortChoice {
  options: { value: string; label: string }[];
  value: string;
}

/** The worker's own efforts for the engine, else the agent's, else the plain four; and the one picked. */
export function effortChoice(input: {
  worker: Pick<Worker, 'engine_status'> | null;
  engine: string | null;
  engineLabel: string;
  agent: Pick<BuiltinAgent, 'efforts' | 'default_effort'> | null;
  base: Pick<Job, 'options'>;
  picked: string | null;
}): EffortChoice {
  const status = engineStatusOf(input.worker, input.engine);
  const own = Array.isArray(status?.efforts) ? status.efforts.filter((value) => typeof value === 'string') : [];
  const options =
    own.length > 0
      ? own.map((value) => ({ value, label: effortLabel(value, input.engineLabel) }))
      : (input.agent?.efforts.length ? input.agent.efforts : PLAIN_EFFORTS).map((value) => ({ value, label: effortLabel(value) }));
  const baseEffort = typeof input.base.options?.effort === 'string' ? input.base.options.effort : null;
  const wanted = [input.picked, baseEffort, input.agent?.default_effort ?? null, 'medium', status?.effort_default ?? null];
  const value = wanted.find((effort) => effort !== null && options.some((option) => option.value === effort)) ?? options[0]!.value;
  return { options, value };
}

export interface BlockInput {
  /** The agent's row, or null when it is missing. */
  agent: Pick<BuiltinAgent, 'enabled'> | null;
  /** The agents have been read. */
  agentsRead: boolean;
  isAdmin: boolean;
  versions: readonly Pick<Job, 'id' | 'revision_of' | 'revision_no' | 'status'>[];
  commentsMode: boolean;
  saving: boolean;
  /** The drafts once read, else null. */
  drafts: readonly unknown[] | null;
  problems: readonly RedoProblem[];
}

/** What keeps the revision from starting, the first that applies; null when nothing does. */
export function revisionBlock(input: BlockInput, t: Translate): string | null {
  if (input.agentsRead && !input.isAdmin && !input.agent?.enabled) return t('review.dialog.agentOff');
  const open = openVersionBlock(input.versions, t);
  if (open) return open;
  if (input.commentsMode && input.saving) return t('review.savingBlocks');
  if (input.commentsMode && input.drafts !== null && input.drafts.length === 0) return t('review.dialog.noDrafts');
  const problem = input.problems[0];
  return problem ? redoProblemText(problem, t) : null;
}

export interface StartFailure {
  text: string;
  reread: Reread[];
}

/** What a failed start says, and what is read again because of it. */
export function startFailure(error: unknown, commentsMode: boolean, t: Translate): StartFailure {
  if (error instanceof RedoRefusedError) {
    const problem = error.problems[0];
    return { text: t('review.dialog.failed', { message: problem ? redoProblemText(problem, t) : t('review.dialog.invalid') }), reread: [] };
  }
  if (error instanceof RevisionFilesLostError) {
    const n = revisionNo(error.revision);
    const key =
      error.outcome === 'cancelled'
        ? commentsMode
          ? 'review.dialog.filesLost'
          : 'review.dialog.filesLostRest'
        : error.outcome === 'ended'
          ? 'review.dialog.filesLostEnded'
          : 'review.dialog.filesLostNotCancelled';
    return { text: t(key, { n }), reread: ['comments'] };
  }
  const reason = revisionFailureReason(t, error);
  return { text: t('review.dialog.failed', { message: reason.why }), reread: reason.reread };
}
