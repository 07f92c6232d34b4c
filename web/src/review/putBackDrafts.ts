// Which drafts "put back" already made from a revision's not-reached comments, so the result
// can say they are back without making them twice.
import type { Job } from '../data/records';
import { canonicalKey } from '../data/canonicalKey';
import type { ReviewComment } from './model';

/** The draft made from each comment since the version ended, or null; each draft answers one comment. */
export function findPutBackDrafts(
  ids: readonly string[],
  comments: readonly ReviewComment[],
  version: Pick<Job, 'id' | 'created_at' | 'finished_at'>,
): Map<string, ReviewComment | null> {
  const since = Date.parse(version.finished_at ?? version.created_at);
  const taken = new Set<string>();
  const found = new Map<string, ReviewComment | null>();
  for (const id of ids) {
    const comment = comments.find((row) => row.id === id);
    if (!comment) {
      found.set(id, null);
      continue;
    }
    const key = canonicalKey(comment.anchor);
    const match = comments.find(
      (row) =>
        !taken.has(row.id) &&
        row.id !== comment.id &&
        row.submitted_in !== version.id &&
        Date.parse(row.created_at) > since &&
        row.body === comment.body &&
        canonicalKey(row.anchor) === key,
    );
    if (match) taken.add(match.id);
    found.set(id, match ?? null);
  }
  return found;
}
