// The page of one task (`/jobs/:id`): a version's id leads to its root's page with the version
// shown; a task that is not there says so, and one whose read failed shows the failure with a
// retry (it may well be there).
import { IxButton, IxSpinner } from '../ui/kit';
import { useTranslation } from 'react-i18next';
import { Navigate, useLocation, useNavigate } from 'react-router';
import { revisionNo } from '../data/jobModel';
import type { Job } from '../data/records';
import { ERROR_CODES, hasErrorCode } from '../data/backendErrors';
import { failedRead, ReadFailed, staleRead, type FailedRead } from '../ui/ReadFailed';
import { jobLink } from '../ui/jobLink';
import { PageHeader } from '../ui/PageHeader';
import { setSearchParam } from '../ui/searchParams';
import { useJob } from '../jobs/jobQueries';
import { TaskPage } from './TaskPage';
import { useTask } from '../jobs/taskService';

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
    return target ? <Navigate to={target} replace /> : <JobUnavailable />;
  }
  if (task.data) return <TaskPage task={task.data.task} versions={task.data.versions} stale={staleRead(task)} />;
  if (job.isPending || task.isPending) {
    return (
      <div className="rk-center">
        <IxSpinner size="large" />
      </div>
    );
  }
  // An id that is no job id at all is refused by the backend: that answer, too, means no such job.
  const failed = failedRead(job, task);
  return <JobUnavailable read={failed && !hasErrorCode(failed.error, ERROR_CODES.invalidText) ? failed : undefined} />;
}

/**
 * A task that is gone or not the user's (the backend answered, and had no such job), or one
 * whose read failed: then the failure with a retry, since the task may well be there.
 */
function JobUnavailable({ read }: { read?: FailedRead }) {
  const { t } = useTranslation();
  const navigate = useNavigate();
  const back = () => void navigate('/jobs');
  return (
    <div className="rk-page">
      <PageHeader title={t(read ? 'job.readFailed' : 'job.notFound')} hasBackButton onBackButtonClick={back} />
      {read ? (
        <ReadFailed id="job-read" read={read} />
      ) : (
        <div className="rk-row">
          <IxButton id="job-not-found-back" variant="secondary" onClick={back}>
            {t('job.back')}
          </IxButton>
        </div>
      )}
    </div>
  );
}
