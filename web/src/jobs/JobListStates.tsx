import { IxEmptyState } from '../ui/kit';
import { useTranslation } from 'react-i18next';
import { ReadFailed, type FailedRead } from '../ui/ReadFailed';

/** In place of a job table while the list loads, or when it could not be read (with a retry). */
export function JobListPending({ failed }: { failed: FailedRead | null }) {
  const { t } = useTranslation();
  if (failed) return <ReadFailed id="jobs-read-failed" read={failed} />;
  return <p className="rk-empty">{t('common.loading')}</p>;
}

/** The user has no jobs at all: an invitation to make the first. */
export function NoJobsYet({ onNewJob }: { onNewJob: () => void }) {
  const { t } = useTranslation();
  return <IxEmptyState className="rk-empty" header={t('jobs.empty')} subHeader={t('jobs.emptySub')} action={t('nav.newJob')} onActionClick={onNewJob} />;
}
