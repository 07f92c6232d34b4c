// The inputs a version lists: an agent revision shows the root's files with the comment files it
// carried (named as the comment named them, each with a note of its comment) and only counts the
// previous version's files it was given; any other version shows the root's inputs.
import { isReservedInput, REDO_PREFIX, REVIEW_PREFIX, type Translate } from '../data/jobModel';
import type { Job, JobArtifact } from '../data/records';
import { commentHeadline, redoCommentTexts, reviewInputComment, stripReviewPrefix } from '../review';

export interface VersionInputs {
  /** In the listed order, comment files under the names their comments gave them. */
  inputs: JobArtifact[];
  /** A note line per comment file, by artifact id. */
  notes: Map<string, string>;
  /** How many of the previous version's files the revision was given. */
  redoCount: number;
}

export function versionInputs(shown: Pick<Job, 'revision_kind' | 'options'>, rootInputs: readonly JobArtifact[], ownInputs: readonly JobArtifact[], t: Translate): VersionInputs {
  if (shown.revision_kind !== 'agent') return { inputs: [...rootInputs], notes: new Map(), redoCount: 0 };
  const comments = redoCommentTexts(shown.options);
  const notes = new Map<string, string>();
  const commentFiles = ownInputs
    .filter((input) => input.name.startsWith(REVIEW_PREFIX))
    .map((input) => {
      const id = reviewInputComment(input.name);
      const at = id === null ? -1 : comments.findIndex((comment) => comment.id === id);
      if (at >= 0) notes.set(input.id, t('job.reviewInputOf', { n: at + 1, words: commentHeadline(comments[at]!.text) }));
      return { ...input, name: stripReviewPrefix(input.name) };
    });
  return {
    inputs: [...rootInputs.filter((input) => !isReservedInput(input.name)), ...commentFiles],
    notes,
    redoCount: ownInputs.filter((input) => input.name.startsWith(REDO_PREFIX)).length,
  };
}
