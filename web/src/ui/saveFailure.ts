// Why a file could not be saved, in the user's words: the host answers in English with the
// system's own reason ("cannot open …: Permission denied"), which the page turns into a key.

/** A save whose write to the chosen path failed; `cause` is the host's error. */
export class SaveFailedError extends Error {
  constructor(
    readonly path: string,
    readonly cause: unknown,
  ) {
    super(`Could not save ${path}: ${cause instanceof Error ? cause.message : String(cause)}`);
    this.name = 'SaveFailedError';
  }
}

const REASONS: readonly [RegExp, string][] = [
  [/No such file or directory|Not a directory/i, 'job.downloadReasonMissing'],
  [/Permission denied|Read-only file system|Operation not permitted/i, 'job.downloadReasonDenied'],
  [/No space left|Disk quota exceeded|File too large/i, 'job.downloadReasonFull'],
  [/File name too long|longer than/i, 'job.downloadReasonNameTooLong'],
  [/outside the allowed scope|must be absolute/i, 'job.downloadReasonNotAllowed'],
  [/are all taken/i, 'job.downloadReasonTaken'],
];

/** The string-table key of the reason a write failed. */
export function saveFailureReasonKey(error: unknown): string {
  const text = error instanceof Error ? error.message : String(error);
  return REASONS.find(([pattern]) => pattern.test(text))?.[1] ?? 'job.downloadReasonOther';
}
