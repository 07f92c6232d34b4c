import { IxButton } from '../ui/kit';
import { iconAdd, iconCheck, iconError, iconPlay, iconServerRack } from '@siemens/ix-icons/icons';
import { useAtomValue } from 'jotai';
import { useTranslation } from 'react-i18next';
import { useNavigate } from 'react-router';
import { ACTIVE_STATUSES } from '../data/jobModel';
import type { JobListItem, JobStatus } from '../data/records';
import { JobTable } from '../ui/JobTable';
import { PageHeader } from '../ui/PageHeader';
import { workersAtom, workerStatusOf } from '../workers';
import { jobsAtom } from './jobQueries';
import { JobListPending, NoJobsYet } from './JobListStates';
import { KpiTile } from './KpiTile';

/** How many roots the overview lists. */
export const RECENT_JOBS = 8;

const countWhere = (jobs: readonly JobListItem[], statuses: readonly JobStatus[]) => jobs.filter((job) => statuses.includes(job.status)).length;

/** The overview: counts of the user's jobs and of the online workers, and the newest jobs. */
export function DashboardPage() {
  const { t } = useTranslation();
  const navigate = useNavigate();
  const jobList = useAtomValue(jobsAtom);
  const jobs = jobList.data ?? [];
  const workers = useAtomValue(workersAtom).data ?? [];

  const active = countWhere(jobs, ACTIVE_STATUSES);
  const running = countWhere(jobs, ['claimed', 'running']);
  const succeeded = countWhere(jobs, ['succeeded']);
  const failed = countWhere(jobs, ['failed']);
  // Computed at each render: a worker turns offline on screen when something renders again.
  const now = Date.now();
  const statuses = workers.map((worker) => workerStatusOf(worker, now));
  const online = statuses.filter((status) => status !== 'offline').length;
  const idle = statuses.filter((status) => status === 'idle').length;

  const openJobs = (filter: string) => void navigate(`/jobs?filter=${filter}`);
  const newJob = () => void navigate('/jobs/new');

  return (
    <div className="rk-page">
      <PageHeader
        title={t('dashboard.title')}
        subtitle={t('dashboard.subtitle')}
        actions={
          <IxButton id="dash-new-job-btn" variant="primary" icon={iconAdd} onClick={newJob}>
            {t('nav.newJob')}
          </IxButton>
        }
      />
      <div className="rk-kpis">
        <KpiTile
          id="kpi-active"
          label={t('dashboard.active')}
          value={active}
          caption={t('dashboard.activeCaption', { running, queued: active - running })}
          icon={iconPlay}
          tone="primary"
          onClick={() => openJobs('active')}
        />
        <KpiTile
          id="kpi-succeeded"
          label={t('dashboard.succeeded')}
          value={succeeded}
          caption={t('dashboard.succeededCaption')}
          icon={iconCheck}
          tone="success"
          onClick={() => openJobs('succeeded')}
        />
        <KpiTile
          id="kpi-failed"
          label={t('dashboard.failed')}
          value={failed}
          caption={t(failed > 0 ? 'dashboard.failedCaption' : 'dashboard.noFailures')}
          icon={iconError}
          tone={failed > 0 ? 'alarm' : 'neutral'}
          onClick={() => openJobs('failed')}
        />
        <KpiTile
          id="kpi-workers"
          label={t('dashboard.workersOnline')}
          value={online}
          total={workers.length}
          caption={online > 0 ? t('dashboard.workersIdle', { count: idle }) : t('dashboard.noWorkers')}
          icon={iconServerRack}
          tone={online > 0 ? 'primary' : 'neutral'}
          onClick={() => void navigate('/workers')}
        />
      </div>
      <section className="rk-panel rk-panel--flush">
        <div className="rk-panel__head">
          <h2 className="rk-panel__title">{t('dashboard.recentJobs')}</h2>
          {jobs.length > 0 && (
            <IxButton variant="tertiary" onClick={() => void navigate('/jobs')}>
              {`${t('dashboard.viewAll')} (${jobs.length})`}
            </IxButton>
          )}
        </div>
        {!jobList.data ? (
          <JobListPending error={jobList.error} onRetry={() => void jobList.refetch()} />
        ) : jobs.length > 0 ? (
          <JobTable jobs={jobs.slice(0, RECENT_JOBS)} />
        ) : (
          <NoJobsYet onNewJob={newJob} />
        )}
      </section>
    </div>
  );
}
