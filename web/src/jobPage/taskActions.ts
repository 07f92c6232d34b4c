// The actions the job page offers for the task (header) and for the shown version (version bar).
import { activeVersion, FINISHED_STATUSES, isActiveJob, REMOVABLE_STATUSES, revisionNo, VERSION_REMOVABLE_STATUSES } from '../data/jobModel';
import type { Job } from '../data/records';
import { isPackAgent } from '../review';

export interface DeleteOffer {
  draft: boolean;
  /** The text of the confirmation. */
  message: 'job.deleteDraftConfirm' | 'job.deleteConfirmVersions' | 'job.deleteConfirm';
  /** The number of the version whose work keeps the task, or null. */
  blockedBy: number | null;
}

/** Deleting the whole task, offered while its root is finished or a draft. */
export function deleteOffer(task: Job, versions: readonly Job[]): DeleteOffer | null {
  if (!REMOVABLE_STATUSES.includes(task.status)) return null;
  const draft = task.status === 'draft';
  const active = activeVersion(versions);
  return {
    draft,
    message: draft ? 'job.deleteDraftConfirm' : versions.length > 0 ? 'job.deleteConfirmVersions' : 'job.deleteConfirm',
    blockedBy: active ? revisionNo(active) : null,
  };
}

/** What Cancel stops: the latest active version, else the root while it is active. */
export function cancelTarget(task: Job, versions: readonly Job[]): Job | null {
  return activeVersion(versions) ?? (isActiveJob(task) ? task : null);
}

/** Running a finished task again: any agent's task, and a custom task for an administrator. */
export function rerunOffered(task: Job, isAdmin: boolean): boolean {
  return FINISHED_STATUSES.includes(task.status) && (task.builtin_agent !== null || isAdmin);
}

/** The new-job page filled in from the task. */
export function rerunPath(task: Pick<Job, 'id' | 'builtin_agent'>): string {
  return `/jobs/new?${new URLSearchParams({ agent: task.builtin_agent ?? 'custom', from: task.id })}`;
}

export interface VersionFacts {
  task: Job;
  versions: readonly Job[];
  shown: Job;
  current: Pick<Job, 'id'>;
  /** The signed-in user owns the task. */
  owner: boolean;
  /** The shown version is under review. */
  reviewing: boolean;
  comparing: boolean;
  /** The shown version's outputs: not known (not read yet, or their read failed), and whether they hold quotation data. */
  outputsUnknown: boolean;
  hasQuoteData: boolean;
  /** Whether the review panel and the quotation editor exist in this build. */
  canReview: boolean;
  canEdit: boolean;
}

export interface VersionActions {
  review: boolean;
  /** Editing the quotation; disabled without data, and then told why once the files are read. */
  edit: { enabled: boolean; noData: boolean } | null;
  makeCurrent: boolean;
  deleteVersion: boolean;
  /** The bar holds its place while the files load, since the edit action may still come. */
  editMayCome: boolean;
}

export function versionActions(facts: VersionFacts): VersionActions {
  const { task, versions, shown, owner, comparing } = facts;
  const succeeded = shown.status === 'succeeded';
  const isCurrent = shown.id === facts.current.id;
  const quoteTask = facts.canEdit && owner && task.builtin_agent === 'tavelo' && isCurrent && succeeded && !comparing;
  const otherSucceeded = [task, ...versions].some((row) => row.id !== shown.id && row.status === 'succeeded');
  return {
    review: facts.canReview && owner && isPackAgent(task.builtin_agent) && succeeded && (isCurrent || facts.reviewing) && !comparing,
    edit: quoteTask && (facts.hasQuoteData || otherSucceeded) ? { enabled: facts.hasQuoteData, noData: !facts.outputsUnknown && !facts.hasQuoteData } : null,
    makeCurrent: owner && succeeded && !isCurrent && !comparing,
    deleteVersion: owner && shown.revision_of !== null && VERSION_REMOVABLE_STATUSES.includes(shown.status) && !comparing,
    editMayCome: quoteTask && facts.outputsUnknown,
  };
}
