import { IxButton, IxPill, IxTypography } from '../ui/kit';
import { iconTrashcan } from '@siemens/ix-icons/icons';
import { useAtomValue } from 'jotai';
import { useTranslation } from 'react-i18next';
import { Link } from 'react-router';
import type { Worker } from '../data/records';
import { builtinAgentsByIdAtom } from '../ui/builtinAgents';
import { localizedText } from '../ui/format';
import { jobLink } from '../ui/jobLink';
import { WorkerStatusPill } from '../ui/StatusPills';
import { AgentTags } from './AgentTags';
import { EngineUsage, type EngineAction } from './EngineUsage';
import { Moment } from './Moment';
import { workerStatusOf } from './workerModel';
import { platformText } from './workersPageModel';
import { markBidiControls } from '../ui/outsideText';

export interface WorkerCardProps {
  worker: Worker;
  mine: boolean;
  canRemove: boolean;
  onRemove: (worker: Worker) => void;
  /** Only for the user's own workers that are online. */
  onSignIn?: EngineAction;
  onApiKey?: EngineAction;
}

export function WorkerCard({ worker, mine, canRemove, onRemove, onSignIn, onApiKey }: WorkerCardProps) {
  const { t } = useTranslation();
  const agentsById = useAtomValue(builtinAgentsByIdAtom);
  const status = workerStatusOf(worker);
  const platform = platformText(worker.capabilities?.os, worker.capabilities?.arch);
  const agents = Array.isArray(worker.capabilities?.builtin_agents) ? (worker.capabilities.builtin_agents as unknown[]).filter((a): a is string => typeof a === 'string') : [];
  const agentNames = agents.map((id) => localizedText(agentsById.get(id)?.name) || id);
  const offline = status === 'offline';
  const currentJob = worker.current_job_id ? `${worker.current_job_id.slice(0, 8)}…` : '';
  const currentJobLink = jobLink(worker.current_job_id);

  return (
    <div id={`worker-card-${worker.id}`} className={`rk-panel rk-worker${offline ? ' rk-worker--offline' : ''}`}>
      <div className="rk-row rk-row--between">
        <IxTypography format="h5" className="rk-ellipsis">
          {markBidiControls(worker.name)}
        </IxTypography>
        <WorkerStatusPill status={status} />
      </div>
      <div className="rk-worker__owner">
        {mine ? (
          <IxPill variant="primary" outline>
            {t('workers.mine')}
          </IxPill>
        ) : (
          <span className="rk-muted">{t('workers.ownedBy', { name: worker.owner_name || '—' })}</span>
        )}
      </div>
      <dl className="rk-meta">
        <dt>{t('workers.version')}</dt>
        <dd>{worker.version || '—'}</dd>
        {platform && (
          <>
            <dt>{t('workers.platform')}</dt>
            <dd>{platform}</dd>
          </>
        )}
        <dt>{t('workers.lastSeen')}</dt>
        <dd>
          <Moment time={worker.last_heartbeat_at} />
        </dd>
        {currentJob && (
          <>
            <dt>{t('workers.currentJob')}</dt>
            <dd>
              {currentJobLink ? (
                <Link className="rk-mono" to={currentJobLink}>
                  {currentJob}
                </Link>
              ) : (
                <span className="rk-mono">{currentJob}</span>
              )}
            </dd>
          </>
        )}
      </dl>
      <div className="rk-worker__section">
        <div className="rk-worker__section-title">
          {worker.engines.length ? t('workers.enginesCount', { count: worker.engines.length }) : t('workers.noEngines')}
        </div>
        {worker.engines.length > 0 && <EngineUsage worker={worker} rows onSignIn={offline ? undefined : onSignIn} onApiKey={offline ? undefined : onApiKey} />}
      </div>
      {agentNames.length > 0 && <AgentTags id={`worker-agents-${worker.id}`} names={agentNames} />}
      {canRemove && (
        <div className="rk-worker__actions rk-row">
          <IxButton id={`worker-remove-${worker.id}`} variant="subtle-tertiary" icon={iconTrashcan} onClick={() => onRemove(worker)}>
            {t('workers.remove')}
          </IxButton>
        </div>
      )}
    </div>
  );
}
