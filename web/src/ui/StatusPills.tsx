import { IxPill } from './kit';
import { iconQuestion } from '@siemens/ix-icons/icons';
import { useTranslation } from 'react-i18next';
import type { JobStatus } from '../data/records';
import { JOB_STATUS_LOOK, WORKER_STATUS_LOOK, type EffectiveWorkerStatus } from './statusLook';

export interface JobStatusPillProps {
  status: JobStatus;
  /** True when a running job waits for answers (`waiting_until` is set). */
  waiting?: boolean;
}

export function JobStatusPill({ status, waiting = false }: JobStatusPillProps) {
  const { t } = useTranslation();
  if (status === 'running' && waiting) {
    return (
      <span className="rk-status-pill rk-status--waiting">
        <IxPill variant="warning" outline={false} icon={iconQuestion}>
          {t('status.waiting')}
        </IxPill>
      </span>
    );
  }
  const look = JOB_STATUS_LOOK[status];
  return (
    <span className={`rk-status-pill rk-status--${status}`}>
      <IxPill variant={look.variant} outline={false} icon={look.icon}>
        {t(`status.${status}`)}
      </IxPill>
    </span>
  );
}

export function WorkerStatusPill({ status }: { status: EffectiveWorkerStatus }) {
  const { t } = useTranslation();
  const look = WORKER_STATUS_LOOK[status];
  return (
    <IxPill variant={look.variant} outline={false} icon={look.icon}>
      {t(`workerStatus.${status}`)}
    </IxPill>
  );
}
