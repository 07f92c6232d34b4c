// How the start of an agent revision fails: refused before anything was written, stopped at a
// step (with the half-made version when one remains), or queued without its files.
import { revisionNo } from '../data/jobModel';
import type { Job } from '../data/records';
import type { RedoProblem } from './redoCheck';

/** The database would refuse the request; nothing was written. */
export class RedoRefusedError extends Error {
  readonly problems: readonly RedoProblem[];
  constructor(problems: readonly RedoProblem[]) {
    super(`The database would refuse this revision: ${problems.map((problem) => problem.kind).join(', ')}`);
    this.name = 'RedoRefusedError';
    this.problems = problems;
  }
}

export type RevisionStep = 'read' | 'insert' | 'copy' | 'submit';

/** The message of an error as the backend or the client library gave it. */
export function causeText(cause: unknown): string {
  if (cause && typeof cause === 'object' && 'message' in cause && typeof cause.message === 'string') return cause.message;
  return String(cause);
}

export class RevisionNotStartedError extends Error {
  readonly failure: unknown;
  /** The half-made version that remains, or null. */
  readonly left: Job | null;
  readonly step: RevisionStep;
  constructor(failure: unknown, left: Job | null, step: RevisionStep) {
    super(causeText(failure));
    this.name = 'RevisionNotStartedError';
    this.failure = failure;
    this.left = left;
    this.step = step;
  }
}

export type FilesLostOutcome = 'cancelled' | 'ended' | 'open';

/** The revision was submitted while its files were being removed: cancelled, already ended, or still open. */
export class RevisionFilesLostError extends Error {
  readonly revision: Job;
  readonly outcome: FilesLostOutcome;
  constructor(revision: Job, outcome: FilesLostOutcome) {
    super(`R${revisionNo(revision)} was queued, but its files were removed meanwhile (${outcome})`);
    this.name = 'RevisionFilesLostError';
    this.revision = revision;
    this.outcome = outcome;
  }
}
