import type { ReactNode } from 'react';
import { useTranslation } from 'react-i18next';
import { ACTIVE_STATUSES, isUnsubmittedVersion, revisionNo } from '../data/jobModel';
import type { Job } from '../data/records';
import { JobStatusPill } from '../ui/StatusPills';
import { versionLabel, type VersionRow } from './versionLabel';

export type VersionBarRow = VersionRow & Pick<Job, 'waiting_until'>;

export interface VersionBarProps {
  task: VersionBarRow;
  /** The task's versions in revision order. */
  versions: readonly VersionBarRow[];
  current: Pick<Job, 'id'>;
  shown: Pick<Job, 'id'>;
  /** The two versions' ids while a compare is open. */
  compared?: { shown: string; against: string };
  onShow: (revisionNo: number) => void;
  /** Action buttons at the end of the bar. */
  children?: ReactNode;
}

const DIM_STATUSES = new Set(['failed', 'cancelled']);

function showsPill(row: VersionBarRow): boolean {
  return ACTIVE_STATUSES.includes(row.status) || DIM_STATUSES.has(row.status);
}

/** The chips of a task's versions, the root first. */
export function VersionBar({ task, versions, current, shown, compared, onShow, children }: VersionBarProps) {
  const { t } = useTranslation();
  return (
    <div id="version-bar" className="rk-version-bar">
      <div className="rk-version-bar__chips" role="group" aria-label={t('versions.bar')}>
        {[task, ...versions].map((row) => {
          const n = revisionNo(row);
          const pressed = compared ? row.id === compared.shown : row.id === shown.id;
          const classes = ['rk-version-chip'];
          if (DIM_STATUSES.has(row.status)) classes.push('rk-version-chip--dim');
          if (isUnsubmittedVersion(row)) classes.push('rk-version-chip--draft');
          if (row.id === compared?.shown) classes.push('rk-version-chip--shown');
          if (row.id === compared?.against) classes.push('rk-version-chip--against');
          return (
            <button
              key={row.id}
              type="button"
              id={`version-chip-${n}`}
              className={classes.join(' ')}
              aria-pressed={pressed}
              onClick={() => {
                if (compared || !pressed) onShow(n);
              }}
            >
              {versionLabel(t, row)}
              {compared && row.id === compared.shown && <span className="rk-sr-only">{t('compare.chipShown')}</span>}
              {compared && row.id === compared.against && <span className="rk-sr-only">{t('compare.chipAgainst')}</span>}
              {row.id === current.id && (
                <>
                  {' '}
                  <span className="rk-version-chip__current">{t('versions.current')}</span>
                </>
              )}
              {showsPill(row) && <JobStatusPill status={row.status} waiting={row.waiting_until !== null} />}
            </button>
          );
        })}
      </div>
      {children !== undefined && children !== null && <div className="rk-version-bar__actions">{children}</div>}
    </div>
  );
}
