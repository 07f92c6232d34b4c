// What users read when an archive cannot be read.
import { ArchiveError } from '../data/archives';
import type { Translate } from '../data/jobModel';
import { failureText } from './format';

/** The text users see for an archive failure. */
export function archiveErrorText(translate: Translate, error: unknown): string {
  return error instanceof ArchiveError ? translate(`archive.${error.code}`) : failureText(error);
}

/**
 * Whether a failed read of stored bytes was the read itself (storage or the network answered an
 * error, or nothing answered), which a retry may mend, rather than what the bytes hold.
 */
export function isReadFailure(error: unknown): boolean {
  return !(error instanceof ArchiveError);
}
