// The page of one task (`/jobs/:id`): a version's id leads to its root's page with the version
// shown; a task that cannot be read shows that it is not there, or that the backend could not
// be reached.
import { IxButton, IxSpinner } from '../ui/kit';
import { useTranslation } from 'react-i18next';
import { Navigate, useLocation, useNavigate } from 'react-router';
import { revisionNo } from '../data/jobModel';
import type { Job } from '../data/records';
import { errorText, isUnreachable } from '../ui/format';
import { jobLink } from '../ui/jobLink';
import { PageHeader } from '../ui/PageHeader';
import { setSearchParam } from '../ui/searchParams';
import { useJob } from './jobQueries';
import { TaskPage } from './TaskPage';
import { useTask } from './taskService';

/** The root's page showing the version, with the other search keys kept; null when the root is no job id. */
export function versionPage(version: Pick<Job, 'revision_of' | 'revision_no'>, search: string): { pathname: string; search: string } | null {
  const pathname = jobLink(version.revision_of);
  if (!pathname) return null;
  return { pathname, search: `?${setSearchParam(new URLSearchParams(search), 'v', String(revisionNo(version)))}` };
}

export function JobPage({ id }: { id: string }) {
  const location = useLocation();
  const job = useJob(id);
  const task = useTask(id);

  if (job.data?.revision_of) {
    const target = versionPage(job.data, location.search);
    return target ? <Navigate to={target} replace /> : <JobNotFound />;
  }
  if (task.data) return <TaskPage task={task.data.task} versions={task.data.versions} />;
  if (job.isPending || task.isPending) {
    return (
      <div className="rk-center">
        <IxSpinner size="large" />
      </div>
    );
  }
  const retry = () => {
    if (job.error) void job.refetch();
    if (task.error) void task.refetch();
  };
  return <JobNotFound error={job.error ?? task.error} retrying={job.isFetching || task.isFetching} onRetry={retry} />;
}

/**
 * A task that is gone, not the user's, or could not be read (then with the reason). A read
 * that never reached the backend says that instead, with a retry: the task may well be there.
 */
function JobNotFound({ error, retrying = false, onRetry }: { error?: unknown; retrying?: boolean; onRetry?: () => void }) {
  const { t } = useTranslation();
  const navigate = useNavigate();
  const back = () => void navigate('/jobs');
  const unreachable = isUnreachable(error);
  const title = unreachable ? t('network.unreachable') : t('job.notFound');
  const subtitle = unreachable ? t('network.unreachableHint') : error ? errorText(error) : undefined;
  return (
    <div className="rk-page">
      <PageHeader title={title} subtitle={subtitle} hasBackButton onBackButtonClick={back} />
      <div className="rk-row">
        {unreachable && onRetry && (
          <IxButton id="job-read-retry" variant="primary" loading={retrying} onClick={onRetry}>
            {t('common.retry')}
          </IxButton>
        )}
        <IxButton id="job-not-found-back" variant="secondary" onClick={back}>
          {t('job.back')}
        </IxButton>
      </div>
    </div>
  );
}
