import { IxEmptyState } from '../ui/kit';
import { useTranslation } from 'react-i18next';
import { errorText } from '../ui/format';

/** In place of a job table while the list loads, or when it could not be read. */
export function JobListPending({ error }: { error: unknown }) {
  const { t } = useTranslation();
  return <p className="rk-empty">{error ? `${t('common.error')}: ${errorText(error)}` : t('common.loading')}</p>;
}

/** The user has no jobs at all: an invitation to make the first. */
export function NoJobsYet({ onNewJob }: { onNewJob: () => void }) {
  const { t } = useTranslation();
  return <IxEmptyState className="rk-empty" header={t('jobs.empty')} subHeader={t('jobs.emptySub')} action={t('nav.newJob')} onActionClick={onNewJob} />;
}
