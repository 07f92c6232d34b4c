// The rules of the job list: its status filters, its search, which selected roots each bulk
// action may touch, and how a bulk action runs. Every rule judges the root's own status.
import { ACTIVE_STATUSES, FINISHED_STATUSES, hasActiveVersion, REMOVABLE_STATUSES } from '../data/jobModel';
import type { JobListItem, JobStatus } from '../data/records';

export interface JobFilter {
  name: string;
  statuses: readonly JobStatus[] | null;
  /** Its label's key in the string tables. */
  label: string;
  /** Shown only while it matches a root or is chosen. */
  onlyWhenUsed: boolean;
}

export const JOB_FILTERS: readonly JobFilter[] = [
  { name: 'all', statuses: null, label: 'jobs.filterAll', onlyWhenUsed: false },
  { name: 'active', statuses: ACTIVE_STATUSES, label: 'jobs.filterActive', onlyWhenUsed: false },
  { name: 'succeeded', statuses: ['succeeded'], label: 'status.succeeded', onlyWhenUsed: false },
  { name: 'failed', statuses: ['failed'], label: 'status.failed', onlyWhenUsed: false },
  { name: 'cancelled', statuses: ['cancelled'], label: 'status.cancelled', onlyWhenUsed: true },
  { name: 'draft', statuses: ['draft'], label: 'status.draft', onlyWhenUsed: true },
];

export function isJobFilter(value: string | null | undefined): boolean {
  return value != null && JOB_FILTERS.some((filter) => filter.name === value);
}

/** The filter named by the URL's `filter`, else all. */
export function jobFilterOf(value: string | null | undefined): JobFilter {
  return JOB_FILTERS.find((filter) => filter.name === value) ?? JOB_FILTERS[0]!;
}

export function matchesFilter(filter: JobFilter, job: Pick<JobListItem, 'status'>): boolean {
  return filter.statuses === null || filter.statuses.includes(job.status);
}

/** The typed text as the search compares it. */
export function searchNeedle(typed: string): string {
  return typed.trim().toLowerCase();
}

/** Title, instructions, engine id and agent id, lower-cased, hold the needle. */
export function matchesSearch(needle: string, job: Pick<JobListItem, 'title' | 'instructions' | 'engine' | 'builtin_agent'>): boolean {
  if (!needle) return true;
  return [job.title, job.instructions, job.engine, job.builtin_agent].some((text) => (text ?? '').toLowerCase().includes(needle));
}

export const BULK_ACTIONS = ['submit', 'rerun', 'cancel', 'delete'] as const;
export type BulkAction = (typeof BULK_ACTIONS)[number];

export interface BulkPlan {
  eligible: Record<BulkAction, JobListItem[]>;
  /** Drafts and finished roots that a delete leaves alone because a version is at work. */
  kept: JobListItem[];
}

/** Which of the selected roots each bulk action may touch, in the list's order. */
export function bulkPlan(selected: readonly JobListItem[], isAdmin: boolean): BulkPlan {
  const finished = (job: JobListItem) => FINISHED_STATUSES.includes(job.status);
  const removable = (job: JobListItem) => REMOVABLE_STATUSES.includes(job.status);
  return {
    eligible: {
      submit: selected.filter((job) => job.status === 'draft'),
      rerun: selected.filter((job) => finished(job) && (isAdmin || job.builtin_agent !== null)),
      cancel: selected.filter((job) => ACTIVE_STATUSES.includes(job.status)),
      delete: selected.filter((job) => removable(job) && !hasActiveVersion(job.versions)),
    },
    kept: selected.filter((job) => removable(job) && hasActiveVersion(job.versions)),
  };
}

export interface BulkOutcome {
  done: number;
  /** The first failure; absent when every item went through. */
  error?: unknown;
}

/** Runs the action on each item in order, one at a time; a failure is noted and the run goes on. */
export async function runOneByOne<T>(items: readonly T[], action: (item: T) => Promise<unknown>): Promise<BulkOutcome> {
  let done = 0;
  let failure: { error: unknown } | undefined;
  for (const item of items) {
    try {
      await action(item);
      done += 1;
    } catch (error) {
      failure ??= { error };
    }
  }
  return failure ? { done, error: failure.error } : { done };
}
