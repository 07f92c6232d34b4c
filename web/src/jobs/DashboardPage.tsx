import { IxButton } from '../ui/kit';
import { iconAdd, iconCheck, iconError, iconPlay, iconServerRack } from '@siemens/ix-icons/icons';
import { useAtomValue } from 'jotai';
import { useTranslation } from 'react-i18next';
import { useNavigate } from 'react-router';
import { ACTIVE_STATUSES } from '../data/jobModel';
import { JobTable } from '../ui/JobTable';
import { PageHeader } from '../ui/PageHeader';
import { workersAtom, workerStatusOf } from '../workers';
import { failedRead, ReadFailed, ReadStale, staleRead } from '../ui/ReadFailed';
import { jobsAtom } from './jobQueries';
import { JobListPending, NoJobsYet } from './JobListStates';
import { KpiTile } from './KpiTile';
import { rootCount, useRootCounts } from './rootCounts';

/** How many roots the overview lists. */
export const RECENT_JOBS = 8;

/** The overview: counts of the user's jobs and of the online workers, and the newest jobs. */
export function DashboardPage() {
  const { t } = useTranslation();
  const navigate = useNavigate();
  const jobList = useAtomValue(jobsAtom);
  const workerList = useAtomValue(workersAtom);
  const jobs = jobList.data;
  const workers = workerList.data;
  const failed = failedRead(jobList, workerList);
  const stale = staleRead(jobList, workerList);

  // Nothing to count until the list is read (no zeros beside a read that failed); counted by the
  // backend once the list may leave older roots out.
  const rootCounts = useRootCounts(jobList);
  const counts = jobs && {
    active: rootCount(ACTIVE_STATUSES, jobs, rootCounts),
    running: rootCount(['claimed', 'running'], jobs, rootCounts),
    succeeded: rootCount(['succeeded'], jobs, rootCounts),
    failed: rootCount(['failed'], jobs, rootCounts),
  };
  // Computed at each render: a worker turns offline on screen when something renders again.
  const now = Date.now();
  const statuses = workers?.map((worker) => workerStatusOf(worker, now));
  const online = statuses?.filter((status) => status !== 'offline').length;
  const idle = statuses?.filter((status) => status === 'idle').length ?? 0;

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
      {failed && <ReadFailed id="dash-read-failed" read={failed} />}
      {stale && <ReadStale id="dash-read-stale" read={stale} />}
      <div className="rk-kpis">
        <KpiTile
          id="kpi-active"
          label={t('dashboard.active')}
          value={counts?.active ?? null}
          caption={counts ? t('dashboard.activeCaption', { running: counts.running, queued: counts.active - counts.running }) : ''}
          icon={iconPlay}
          tone="primary"
          onClick={() => openJobs('active')}
        />
        <KpiTile
          id="kpi-succeeded"
          label={t('dashboard.succeeded')}
          value={counts?.succeeded ?? null}
          caption={counts ? t('dashboard.succeededCaption') : ''}
          icon={iconCheck}
          tone="success"
          onClick={() => openJobs('succeeded')}
        />
        <KpiTile
          id="kpi-failed"
          label={t('dashboard.failed')}
          value={counts?.failed ?? null}
          caption={counts ? t(counts.failed > 0 ? 'dashboard.failedCaption' : 'dashboard.noFailures') : ''}
          icon={iconError}
          tone={counts && counts.failed > 0 ? 'alarm' : 'neutral'}
          onClick={() => openJobs('failed')}
        />
        <KpiTile
          id="kpi-workers"
          label={t('dashboard.workersOnline')}
          value={online ?? null}
          total={workers?.length}
          caption={online === undefined ? '' : online > 0 ? t('dashboard.workersIdle', { count: idle }) : t('dashboard.noWorkers')}
          icon={iconServerRack}
          tone={online ? 'primary' : 'neutral'}
          onClick={() => void navigate('/workers')}
        />
      </div>
      <section className="rk-panel rk-panel--flush">
        <div className="rk-panel__head">
          <h2 className="rk-panel__title">{t('dashboard.recentJobs')}</h2>
          {jobs && jobs.length > 0 && (
            <IxButton variant="tertiary" onClick={() => void navigate('/jobs')}>
              {`${t('dashboard.viewAll')} (${rootCount(null, jobs, rootCounts)})`}
            </IxButton>
          )}
        </div>
        {!jobs ? (
          // A failed read is told once, above the tiles.
          !jobList.isError && <JobListPending failed={null} />
        ) : jobs.length > 0 ? (
          <JobTable jobs={jobs.slice(0, RECENT_JOBS)} />
        ) : (
          <NoJobsYet onNewJob={newJob} />
        )}
      </section>
    </div>
  );
}
