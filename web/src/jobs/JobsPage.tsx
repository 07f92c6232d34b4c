import { IxButton, IxEmptyState, IxInput } from '../ui/kit';
import { iconAdd, iconCancel, iconRedo, iconRefresh, iconRocket, iconTrashcan } from '@siemens/ix-icons/icons';
import { useAtomValue } from 'jotai';
import { useMemo, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { useNavigate, useSearchParams } from 'react-router';
import { fieldValue } from '../ui/fieldValue';
import { failedRead, ReadStale, staleRead, type FailedRead } from '../ui/ReadFailed';
import type { JobListItem } from '../data/records';
import { isAdminAtom } from '../state/session';
import { JobTable, type JobSelection } from '../ui/JobTable';
import { PageHeader } from '../ui/PageHeader';
import { useRefresh } from '../ui/useRefresh';
import { WithTooltip } from '../ui/WithTooltip';
import { JobListPending, NoJobsYet } from './JobListStates';
import { jobsAtom } from './jobQueries';
import { rootCount, useRootCounts } from './rootCounts';
import {
  BULK_ACTIONS,
  bulkPlan,
  JOB_FILTERS,
  jobFilterOf,
  matchesFilter,
  matchesSearch,
  searchNeedle,
  type BulkAction,
  type JobFilter,
} from './jobList';
import { bulkLabel, useBulkActions } from './useBulkActions';

const BULK_LOOK: Record<BulkAction, { icon: string; variant: 'secondary' | 'danger-secondary' }> = {
  submit: { icon: iconRocket, variant: 'secondary' },
  rerun: { icon: iconRedo, variant: 'secondary' },
  cancel: { icon: iconCancel, variant: 'danger-secondary' },
  delete: { icon: iconTrashcan, variant: 'danger-secondary' },
};

const NO_SELECTION: ReadonlySet<string> = new Set();

/** The job list: status filters kept in the URL, a search, and bulk actions on a selection. */
export function JobsPage() {
  const { t } = useTranslation();
  const navigate = useNavigate();
  const [params, setParams] = useSearchParams();
  const jobList = useAtomValue(jobsAtom);
  const isAdmin = useAtomValue(isAdminAtom);
  const { refreshing, refresh } = useRefresh(jobList.refetch);
  const [search, setSearch] = useState('');
  const [selected, setSelected] = useState<ReadonlySet<string>>(NO_SELECTION);

  const stale = staleRead(jobList);
  const jobs = useMemo(() => jobList.data ?? [], [jobList.data]);
  const counts = useRootCounts(jobList);
  const filter = jobFilterOf(params.get('filter'));
  const needle = searchNeedle(search);
  const shown = useMemo(() => jobs.filter((job) => matchesFilter(filter, job) && matchesSearch(needle, job)), [jobs, filter, needle]);
  const selectedShown = shown.filter((job) => selected.has(job.id));
  const plan = bulkPlan(selectedShown, isAdmin);
  const bulk = useBulkActions(plan, () => setSelected(NO_SELECTION));

  const chooseFilter = (next: JobFilter) => {
    setSelected(NO_SELECTION);
    setParams(next.name === 'all' ? {} : { filter: next.name }, { replace: true });
  };
  const typeSearch = (text: string) => {
    setSelected(NO_SELECTION);
    setSearch(text);
  };
  const clearSearch = () => {
    typeSearch('');
    chooseFilter(JOB_FILTERS[0]!);
  };
  const selection: JobSelection = {
    selected,
    onChange: (ids, checked) =>
      setSelected((old) => {
        const next = new Set(old);
        for (const id of ids) (checked ? next.add(id) : next.delete(id));
        return next;
      }),
  };
  const countOf = (candidate: JobFilter) => rootCount(candidate.statuses, jobs, counts);
  // Until the list is read there is nothing to count: no "(0)" beside a read that failed.
  const counted = (label: string, count: number | string) => (jobList.data ? `${label} (${count})` : label);
  // The backend holds more of the filter's roots than the list read: the header says which these are.
  const held = counts && !needle ? countOf(filter) : shown.length;
  const shownCount = held > shown.length ? t('jobs.newestOf', { shown: shown.length, count: held }) : String(shown.length);
  const newJob = () => void navigate('/jobs/new');

  return (
    <div className="rk-page">
      <PageHeader
        title={t('jobs.title')}
        subtitle={t('jobs.subtitle')}
        actions={
          <div className="rk-row">
            <IxButton id="jobs-refresh-btn" variant="secondary" icon={iconRefresh} loading={refreshing} onClick={() => void refresh()}>
              {t('jobs.refresh')}
            </IxButton>
            <IxButton id="jobs-new-btn" variant="primary" icon={iconAdd} onClick={newJob}>
              {t('nav.newJob')}
            </IxButton>
          </div>
        }
      />
      <div className="rk-toolbar">
        <div className="rk-row" role="group" aria-label={t('jobs.filter')}>
          {JOB_FILTERS.map((candidate) => {
            const count = countOf(candidate);
            const chosen = candidate === filter;
            if (candidate.onlyWhenUsed && count === 0 && !chosen) return null;
            return (
              <IxButton
                key={candidate.name}
                id={`jobs-filter-${candidate.name}`}
                variant={chosen ? 'primary' : 'secondary'}
                aria-pressed={chosen}
                onClick={() => chooseFilter(candidate)}
              >
                {counted(t(candidate.label), count)}
              </IxButton>
            );
          })}
        </div>
        <IxInput
          id="jobs-search-input"
          className="rk-toolbar__search"
          placeholder={t('jobs.search')}
          aria-label={t('jobs.search')}
          value={search}
          onValueChange={(event) => typeSearch(fieldValue(event))}
        />
      </div>
      {stale && <ReadStale id="jobs-last-read" read={stale} note="jobs.lastRead" />}
      <section className="rk-panel rk-panel--flush">
        {selectedShown.length === 0 ? (
          <div className="rk-panel__head">
            <h2 className="rk-panel__title">{counted(t(filter.label), shownCount)}</h2>
          </div>
        ) : (
          <div className="rk-bulkbar" role="toolbar" aria-label={t('jobs.bulkActions')}>
            <span id="jobs-selected-count" className="rk-bulkbar__count">
              {t('jobs.selected', { count: selectedShown.length })}
            </span>
            {BULK_ACTIONS.map((action) => (
              <WithTooltip key={action} text={t(`jobs.bulkHelp.${action}`)}>
                <IxButton
                  id={`jobs-bulk-${action}-btn`}
                  variant={BULK_LOOK[action].variant}
                  icon={BULK_LOOK[action].icon}
                  loading={bulk.running === action}
                  disabled={bulk.running !== null || plan.eligible[action].length === 0}
                  onClick={() => void bulk.start(action)}
                >
                  {bulkLabel(t, action, plan.eligible[action].length)}
                </IxButton>
              </WithTooltip>
            ))}
            <IxButton id="jobs-bulk-clear-btn" variant="tertiary" disabled={bulk.running !== null} onClick={() => setSelected(NO_SELECTION)}>
              {t('jobs.clearSelection')}
            </IxButton>
          </div>
        )}
        <JobListBody
          jobs={jobs}
          shown={shown}
          selection={selection}
          pending={!jobList.data}
          failed={failedRead(jobList)}
          onNewJob={newJob}
          onClearSearch={clearSearch}
        />
      </section>
    </div>
  );
}

interface JobListBodyProps {
  jobs: readonly JobListItem[];
  shown: readonly JobListItem[];
  selection: JobSelection;
  pending: boolean;
  failed: FailedRead | null;
  onNewJob: () => void;
  onClearSearch: () => void;
}

function JobListBody({ jobs, shown, selection, pending, failed, onNewJob, onClearSearch }: JobListBodyProps) {
  const { t } = useTranslation();
  if (pending) return <JobListPending failed={failed} />;
  if (jobs.length === 0) {
    return <NoJobsYet onNewJob={onNewJob} />;
  }
  if (shown.length === 0) {
    return (
      <IxEmptyState
        className="rk-empty"
        header={t('jobs.noMatches')}
        subHeader={t('jobs.noMatchesSub')}
        action={t('jobs.clearSearch')}
        onActionClick={onClearSearch}
      />
    );
  }
  return <JobTable jobs={shown} selection={selection} />;
}
