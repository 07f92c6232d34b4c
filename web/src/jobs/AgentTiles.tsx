import { IxIcon, IxTypography } from '../ui/kit';
import { iconLock, iconPen } from '@siemens/ix-icons/icons';
import { useTranslation } from 'react-i18next';
import type { BuiltinAgent } from '../data/records';
import { localizedText } from '../ui/format';
import { agentIcon } from '../ui/statusLook';
import { CUSTOM_AGENT, type AgentChoice } from './newJobModel';

interface TileProps {
  id: string;
  icon: string;
  name: string;
  summary: string;
  chosen: boolean;
  badge?: string;
  onPick: () => void;
}

function Tile({ id, icon, name, summary, chosen, badge, onPick }: TileProps) {
  return (
    <button id={id} type="button" className={`rk-agent-tile${chosen ? ' rk-agent-tile--selected' : ''}`} aria-pressed={chosen} onClick={onPick}>
      <span className="rk-agent-tile__icon">
        <IxIcon name={icon} size="24" />
      </span>
      <span className="rk-agent-tile__text">
        <span className="rk-agent-tile__name">
          {name}
          {badge && (
            <span className="rk-agent-tile__badge">
              <IxIcon name={iconLock} size="12" />
              {badge}
            </span>
          )}
        </span>
        <span className="rk-agent-tile__summary">{summary}</span>
      </span>
    </button>
  );
}

export interface AgentTilesProps {
  agents: readonly BuiltinAgent[];
  isAdmin: boolean;
  choice: AgentChoice;
  onPick: (agentId: string) => void;
}

/** The enabled agents, then (for administrators) the custom task. */
export function AgentTiles({ agents, isAdmin, choice, onPick }: AgentTilesProps) {
  const { t } = useTranslation();
  const chosenId = choice.kind === 'agent' ? choice.agent.id : choice.kind === 'custom' ? CUSTOM_AGENT : null;
  return (
    <section className="rk-stack">
      <IxTypography format="h4">{t('newJob.chooseAgent')}</IxTypography>
      <div className="rk-agent-picker">
        {agents.map((agent) => (
          <Tile
            key={agent.id}
            id={`agent-tile-${agent.id}`}
            icon={agentIcon(agent.id)}
            name={localizedText(agent.name)}
            summary={localizedText(agent.summary)}
            chosen={chosenId === agent.id}
            onPick={() => onPick(agent.id)}
          />
        ))}
        {isAdmin && (
          <Tile
            id="agent-tile-custom"
            icon={iconPen}
            name={t('newJob.customAgent')}
            summary={t('newJob.customAgentSummary')}
            chosen={chosenId === CUSTOM_AGENT}
            badge={t('newJob.adminOnly')}
            onPick={() => onPick(CUSTOM_AGENT)}
          />
        )}
      </div>
      {choice.kind === 'none' && <p className="rk-muted">{t('newJob.noAgents')}</p>}
    </section>
  );
}
