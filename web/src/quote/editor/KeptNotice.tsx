import { IxButton, IxMessageBar } from '../../ui/kit';
import { useTranslation } from 'react-i18next';
import type { Job } from '../../data/records';
import type { KeptOffer } from './useKeptEdits';

export interface KeptNoticeProps {
  offer: KeptOffer;
  /** The version being edited. */
  version: Job;
  onKeep: () => void;
  onDiscard: () => void;
}

/** Tells the user of edits kept from an earlier page: restored, or made on another version, to keep or drop. */
export function KeptNotice({ offer, version, onKeep, onDiscard }: KeptNoticeProps) {
  const { t } = useTranslation();
  const discard = (
    <IxButton id="qe-kept-discard" variant="subtle-primary" onClick={onDiscard}>
      {t('quoteEditor.keptDiscard')}
    </IxButton>
  );
  if (offer.kind === 'restored') {
    return (
      <IxMessageBar id="quote-editor-kept" type="info" persistent>
        <div className="rk-qe-kept">
          <span>{t('quoteEditor.keptRestored')}</span>
          {discard}
        </div>
      </IxMessageBar>
    );
  }
  return (
    <IxMessageBar id="quote-editor-kept" type="warning" persistent>
      <div className="rk-qe-kept">
        <span>{t('quoteEditor.keptMoved', { from: `R${offer.kept.revision}`, to: `R${version.revision_no ?? 0}` })}</span>
        <IxButton id="qe-kept-keep" variant="primary" onClick={onKeep}>
          {t('quoteEditor.keptKeep')}
        </IxButton>
        {discard}
      </div>
    </IxMessageBar>
  );
}
