// The refusals of comment writes, each with its own name so the review panel can explain it.
import { MAX_COMMENT_FILES } from './model';

export class CommentNotDraftError extends Error {
  constructor() {
    super('This comment has been submitted or deleted, and can no longer change.');
    this.name = 'CommentNotDraftError';
  }
}

export class CommentChangingError extends Error {
  constructor() {
    super('The comment kept changing meanwhile: try again.');
    this.name = 'CommentChangingError';
  }
}

export class CommentFilesClosedError extends Error {
  constructor() {
    super('This comment can no longer take files: it has been submitted or deleted.');
    this.name = 'CommentFilesClosedError';
  }
}

export class TooManyFilesError extends Error {
  constructor(readonly left: number) {
    super(`A comment takes at most ${MAX_COMMENT_FILES} files: this one can take ${left} more.`);
    this.name = 'TooManyFilesError';
  }
}

/** A listed file whose path lies outside its comment's folder: the list is row data, not proof. */
export class ForeignCommentFileError extends Error {
  constructor() {
    super('This file is not stored with its comment, so it is left alone.');
    this.name = 'ForeignCommentFileError';
  }
}

export type PutBackStep = 'read' | 'missing' | 'current' | 'refused' | 'insert' | 'copy' | 'files' | 'taken' | 'other';

export class PutBackError extends Error {
  readonly step: PutBackStep;
  readonly why: unknown;
  readonly left: number;
  readonly file?: string;
  constructor(step: PutBackStep, why: unknown, left = 0, file?: string) {
    super(`Putting the comments back to drafts failed (${step})`);
    this.name = 'PutBackError';
    this.step = step;
    this.why = why;
    this.left = left;
    if (file !== undefined) this.file = file;
  }
}
