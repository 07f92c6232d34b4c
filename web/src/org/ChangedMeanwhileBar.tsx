import { IxButton, IxMessageBar } from '../ui/kit';
import { useTranslation } from 'react-i18next';

export interface ChangedMeanwhileBarProps {
  /** The panel's element id; the bar is `<id>-changed`. */
  id: string;
  busy: boolean;
  /** Problems stand in the way of saving. */
  blocked?: boolean;
  /** Takes the other user's values. */
  onDiscard: () => void;
  /** Writes the edits over the other user's values, on purpose. */
  onSaveAnyway: () => void;
}

/** Tells that the stored values changed underneath the panel's edits, which are kept, and offers the two ways on. */
export function ChangedMeanwhileBar({ id, busy, blocked, onDiscard, onSaveAnyway }: ChangedMeanwhileBarProps) {
  const { t } = useTranslation();
  return (
    <IxMessageBar id={`${id}-changed`} type="warning" persistent>
      <div className="rk-stack">
        <span>{t('org.editsKept')}</span>
        <div className="rk-row">
          <IxButton id={`${id}-take-theirs`} variant="subtle-primary" disabled={busy} onClick={onDiscard}>
            {t('org.discard')}
          </IxButton>
          <IxButton id={`${id}-save-anyway`} variant="subtle-primary" loading={busy} disabled={busy || blocked === true} onClick={onSaveAnyway}>
            {t('org.saveAnyway')}
          </IxButton>
        </div>
      </div>
    </IxMessageBar>
  );
}
