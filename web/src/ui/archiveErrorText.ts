// What users read when an archive cannot be read.
import { ArchiveError } from '../data/archives';
import type { Translate } from '../data/jobModel';
import { failureText } from './format';

/** The text users see for an archive failure. */
export function archiveErrorText(translate: Translate, error: unknown): string {
  return error instanceof ArchiveError ? translate(`archive.${error.code}`) : failureText(error);
}
