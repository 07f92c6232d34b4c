import { IxButton } from '../ui/kit';
import { iconLocation } from '@siemens/ix-icons/icons';
import { useTranslation } from 'react-i18next';
import { WithTooltip } from '../ui/WithTooltip';

/** The toolbar's pin tool: while on, a click on the content pins a comment there. */
export function PinToolButton({ id, on, onToggle }: { id?: string; on: boolean; onToggle: (on: boolean) => void }) {
  const { t } = useTranslation();
  return (
    <WithTooltip text={t('review.pinToolHelp')}>
      <IxButton
        id={id}
        className="rk-pin-tool"
        variant={on ? 'primary' : 'subtle-primary'}
        icon={iconLocation}
        aria-pressed={on ? 'true' : 'false'}
        onClick={() => onToggle(!on)}
      >
        {t('review.comment')}
      </IxButton>
    </WithTooltip>
  );
}
