// The text shown for a failed comment action.
import { ERROR_CODES, hasErrorCode } from '../data/backendErrors';
import { failureText } from '../ui/format';
import { CommentChangingError, CommentFilesClosedError, CommentNotDraftError, TooManyFilesError } from './errors';
import { MAX_COMMENT_FILES, type Translate } from './model';

const SNAPSHOT_REASONS: readonly string[] = ['notShown', 'draw', 'encode'];

/** A snapshot of a view that could not be made, as the viewers report it: its name and reason. */
function snapshotReason(error: unknown): string | null {
  if (!(error instanceof Error) || error.name !== 'SnapshotError' || !('reason' in error)) return null;
  return typeof error.reason === 'string' && SNAPSHOT_REASONS.includes(error.reason) ? error.reason : null;
}

export function commentErrorText(t: Translate, error: unknown): string {
  const reason = snapshotReason(error);
  if (reason) return t(`review.snapshotError.${reason}`);
  if (error instanceof CommentNotDraftError) return t('review.notDraft');
  if (error instanceof CommentChangingError) return t('review.changing');
  if (error instanceof CommentFilesClosedError) return t('review.filesClosed');
  if (error instanceof TooManyFilesError) {
    return error.left > 0 ? t('review.tooManyFiles', { max: MAX_COMMENT_FILES, left: error.left }) : t('review.filesFull', { max: MAX_COMMENT_FILES });
  }
  if (hasErrorCode(error, ERROR_CODES.refusedBySecurity)) return t('review.notWritable');
  return failureText(error);
}
