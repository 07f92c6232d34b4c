// The rules of the review panel that need no screen: drafts and submitted comments in their
// order, and what keeps the drafts from being submitted.
import { revisionNo } from '../data/jobModel';
import type { Job } from '../data/records';
import type { ReviewComment, Translate } from './model';
import { openVersionBlock } from './revisions';

export function draftsOf(comments: readonly ReviewComment[]): ReviewComment[] {
  return comments.filter((comment) => comment.submitted_in === null);
}

/** Submitted comments, the latest version's first (a version not in the task counts as 0), then oldest first. */
export function submittedOf(comments: readonly ReviewComment[], versions: readonly Pick<Job, 'id' | 'revision_no'>[]): ReviewComment[] {
  const numberOf = (id: string | null) => {
    const version = versions.find((row) => row.id === id);
    return version ? revisionNo(version) : 0;
  };
  return comments
    .filter((comment) => comment.submitted_in !== null)
    .map((comment, order) => ({ comment, order, n: numberOf(comment.submitted_in) }))
    .sort((a, b) => b.n - a.n || Date.parse(a.comment.created_at) - Date.parse(b.comment.created_at) || a.order - b.order)
    .map(({ comment }) => comment);
}

/** An open version first, then a comments write that runs; null when the drafts may go. */
export function submitBlock(versions: readonly Pick<Job, 'id' | 'revision_of' | 'revision_no' | 'status'>[], saving: boolean, t: Translate): string | null {
  return openVersionBlock(versions, t) ?? (saving ? t('review.savingBlocks') : null);
}
