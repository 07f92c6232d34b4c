import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { AGENT_TAGS_SHOWN } from './workersPageModel';

/** The built-in agents a worker runs: the first few as tags, the rest behind a button. */
export function AgentTags({ id, names }: { id: string; names: readonly string[] }) {
  const { t } = useTranslation();
  const [all, setAll] = useState(false);
  const hidden = names.length - AGENT_TAGS_SHOWN;
  const shown = all || hidden <= 0 ? names : names.slice(0, AGENT_TAGS_SHOWN);
  return (
    <div id={id} className="rk-worker__section">
      <div className="rk-worker__section-title">{t('workers.builtinAgentsCount', { count: names.length })}</div>
      <div className="rk-tags">
        {shown.map((name, index) => (
          <span key={`${index}-${name}`} className="rk-tag">
            {name}
          </span>
        ))}
        {hidden > 0 && (
          <button
            type="button"
            className="rk-tags__more rk-linklike"
            aria-label={all ? undefined : t('workers.showAll', { count: names.length })}
            onClick={() => setAll(!all)}
          >
            {all ? t('workers.showLess') : `+${hidden}`}
          </button>
        )}
      </div>
    </div>
  );
}
