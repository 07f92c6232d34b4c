import { useTranslation } from 'react-i18next';
import type { JobVersion } from '../data/records';
import { isUnsubmittedVersion, revisionNo } from '../data/jobModel';
import { JobStatusPill } from './StatusPills';

/** What the task's open version is doing: not yet submitted, or being worked on. */
export function OpenVersionNote({ revision }: { revision: Pick<JobVersion, 'revision_of' | 'revision_no' | 'status' | 'waiting_until'> }) {
  const { t } = useTranslation();
  const n = revisionNo(revision);
  return (
    <div className="rk-open-revision">
      {isUnsubmittedVersion(revision) ? (
        t('versions.notSubmitted', { n })
      ) : (
        <>
          {t('versions.workingOn', { n })} <JobStatusPill status={revision.status} waiting={!!revision.waiting_until} />
        </>
      )}
    </div>
  );
}
