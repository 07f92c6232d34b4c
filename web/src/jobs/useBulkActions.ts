// The job list's bulk actions: ask where the action cannot be undone, run it, then tell how
// many of how many went through.
import { useAtomValue } from 'jotai';
import { useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import type { JobListItem } from '../data/records';
import { confirmDialog } from '../ui/confirmDialog';
import { showNoticeToast } from '../ui/toast';
import { rerunJobAtom } from './createJob';
import { deleteJobsAtom, JobsPartlyDeletedError } from './deleteJobs';
import { creationFailureText } from './creationFailureText';
import { cancelJobAtom, submitJobAtom } from './jobActions';
import { runOneByOne, type BulkAction, type BulkOutcome, type BulkPlan } from './jobList';

type Translate = ReturnType<typeof useTranslation>['t'];

/** The toast of a finished bulk action. */
export function bulkReport(t: Translate, action: BulkAction, outcome: BulkOutcome, total: number) {
  if (outcome.done === total) return { type: 'success' as const, title: t(`jobs.bulkDone.${action}`, { count: outcome.done }) };
  return {
    type: outcome.done > 0 ? ('warning' as const) : ('error' as const),
    title: t('jobs.bulkPartly', { done: outcome.done, total }),
    message: outcome.error !== undefined ? creationFailureText(t, outcome.error) : t('jobs.bulkRefresh'),
  };
}

/** The label of an action's button: its text with the number of roots it would touch. */
export function bulkLabel(t: Translate, action: BulkAction, count: number): string {
  return t(`jobs.bulk.${action}`, { count });
}

export function useBulkActions(plan: BulkPlan, onFinished: () => void) {
  const { t } = useTranslation();
  const [running, setRunning] = useState<BulkAction | null>(null);
  // One bulk action at a time, also while its confirmation is open.
  const busy = useRef(false);
  const submit = useAtomValue(submitJobAtom);
  const cancel = useAtomValue(cancelJobAtom);
  const rerun = useAtomValue(rerunJobAtom);
  const remove = useAtomValue(deleteJobsAtom);

  const confirmed = (action: 'cancel' | 'delete', count: number): Promise<boolean> => {
    const kept = action === 'delete' && plan.kept.length > 0 ? t('jobs.bulkKeptWorking', { count: plan.kept.length }) : '';
    return confirmDialog(
      t(`jobs.bulkConfirmTitle.${action}`),
      t(`jobs.bulkConfirm.${action}`, { count, kept }),
      bulkLabel(t, action, count),
      t('common.back'),
    );
  };

  const deleteAll = async (jobs: readonly JobListItem[]): Promise<BulkOutcome> => {
    try {
      return { done: (await remove.mutateAsync(jobs)).length };
    } catch (error) {
      // Tasks deleted before the failure are gone all the same and count as done.
      return { done: error instanceof JobsPartlyDeletedError ? error.deleted.length : 0, error };
    }
  };

  const runAction = (action: BulkAction, jobs: readonly JobListItem[]): Promise<BulkOutcome> => {
    switch (action) {
      case 'submit':
        return runOneByOne(jobs, (job) => submit.mutateAsync(job));
      case 'cancel':
        return runOneByOne(jobs, (job) => cancel.mutateAsync(job.id));
      case 'rerun':
        return runOneByOne(jobs, (job) => rerun.mutateAsync(job));
      case 'delete':
        return deleteAll(jobs);
    }
  };

  const start = async (action: BulkAction) => {
    const jobs = plan.eligible[action];
    if (busy.current || jobs.length === 0) return;
    busy.current = true;
    try {
      if ((action === 'cancel' || action === 'delete') && !(await confirmed(action, jobs.length))) return;
      setRunning(action);
      const report = bulkReport(t, action, await runAction(action, jobs), jobs.length);
      showNoticeToast(report.type, report.title, report.message);
      onFinished();
    } finally {
      busy.current = false;
      setRunning(null);
    }
  };

  return { running, start };
}
