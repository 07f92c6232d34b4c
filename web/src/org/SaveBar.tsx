import { IxButton } from '../ui/kit';
import { useTranslation } from 'react-i18next';

export interface SaveBarProps {
  id: string;
  dirty: boolean;
  busy: boolean;
  /** Problems stand in the way of saving. */
  blocked: boolean;
  onSave: () => void;
  onDiscard: () => void;
}

/** Discard and Save of a panel's working copy. */
export function SaveBar({ id, dirty, busy, blocked, onSave, onDiscard }: SaveBarProps) {
  const { t } = useTranslation();
  return (
    <div className="rk-row rk-org-save">
      <IxButton id={`${id}-discard`} variant="subtle-primary" disabled={!dirty || busy} onClick={onDiscard}>
        {t('org.discard')}
      </IxButton>
      <IxButton id={`${id}-save`} variant="primary" loading={busy} disabled={!dirty || busy || blocked} onClick={onSave}>
        {t('settings.save')}
      </IxButton>
    </div>
  );
}
