// Agent revisions as the job page reads them: which agents are reviewed part by part, what keeps
// a new revision from starting, and the reserved names of a revision's comment files.
import { isUnsubmittedVersion, openVersion, REVIEW_PREFIX, revisionNo } from '../data/jobModel';
import type { Job, ReportLanguage } from '../data/records';
import { clipText, type Translate } from './model';

/** The agents whose outputs are cutting packs, reviewed part by part. */
export const PACK_AGENTS: readonly string[] = ['tobin'];

export function isPackAgent(agent: string | null | undefined): boolean {
  return typeof agent === 'string' && PACK_AGENTS.includes(agent);
}

/** Why no revision can start while another version of the task is open; null when none is. */
export function openVersionBlock(versions: readonly Pick<Job, 'id' | 'revision_of' | 'revision_no' | 'status'>[], t: Translate): string | null {
  const open = openVersion(versions);
  if (!open) return null;
  const n = revisionNo(open);
  return isUnsubmittedVersion(open) ? t('review.draftBlocks', { n }) : t('versions.openBlocks', { n });
}

// _review/<comment id>/: the comment's id is a UUID, 36 characters of hexadecimal digits and hyphens.
const REVIEW_FOLDER = new RegExp(`^${REVIEW_PREFIX}([0-9A-Fa-f-]{36})/`);

/** The input's name as the comment's file was called, without its reserved folder. */
export function stripReviewPrefix(name: string): string {
  return name.replace(REVIEW_FOLDER, '');
}

/** The id of the comment that carried the input, or null for any other input. */
export function reviewInputComment(name: string): string | null {
  return REVIEW_FOLDER.exec(name)?.[1] ?? null;
}

export const HEADLINE_MAX = 40;

/** The first line of a comment, trimmed and clipped, to name it in a line. */
export function commentHeadline(text: string): string {
  return clipText(text.trim().split('\n')[0]!.trim(), HEADLINE_MAX);
}

/** The input name under which a revision carries a comment's file. */
export function reviewInputName(commentId: string, name: string): string {
  return `${REVIEW_PREFIX}${commentId}/${name}`;
}

/** The job's report language: English when its options say so, else Chinese. */
export function jobLocale(job: Pick<Job, 'options'>): ReportLanguage {
  return job.options?.locale === 'en' ? 'en' : 'zh-CN';
}

/** The number the task's next version will have: above every number handed out or held. */
export function nextRevisionNo(task: Pick<Job, 'last_revision_no'>, versions: readonly Pick<Job, 'revision_no'>[]): number {
  return 1 + Math.max(task.last_revision_no ?? 0, ...versions.map(revisionNo));
}
