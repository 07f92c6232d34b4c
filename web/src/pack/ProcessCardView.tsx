// The part's process card as printed: cut out of the pack's process cards file and shown only
// through the document sanitiser.
import { IxMessageBar, IxSpinner } from '@siemens/ix-react';
import { useMemo } from 'react';
import { useTranslation } from 'react-i18next';
import type { JobArtifact } from '../data/records';
import { useArtifactBytes } from '../data/storedBytes';
import { archiveErrorText } from '../ui/archives';
import { sanitizeHtml, ShadowDocument } from '../viewers';
import { processCardDocument } from './processCards';

export const CARD_EXTRA_CSS = '.rk-desk > .pq { min-height: 0; }';

export interface ProcessCardViewProps {
  cards: JobArtifact | undefined;
  partId: string;
  position: number;
  packIds: ReadonlySet<string>;
  onOpenFile?: (artifact: JobArtifact) => void;
}

export function ProcessCardView({ cards, partId, position, packIds, onOpenFile }: ProcessCardViewProps) {
  const { t } = useTranslation();
  const bytes = useArtifactBytes(cards?.storage_path, Boolean(cards));
  const idsKey = [...packIds].join('\n');
  const doc = useMemo(() => {
    if (!bytes.data) return null;
    const html = processCardDocument(new TextDecoder().decode(bytes.data), partId, position, packIds);
    return html === null ? null : sanitizeHtml(html);
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [bytes.data, partId, position, idsKey]);

  let content;
  if (cards && bytes.isError) {
    content = (
      <IxMessageBar type="alarm" persistent>
        {t('viewer.failed', { message: archiveErrorText(t, bytes.error) })}
      </IxMessageBar>
    );
  } else if (cards && bytes.isPending) {
    content = (
      <div className="rk-center rk-pack-card__loading">
        <IxSpinner />
      </div>
    );
  } else if (doc) {
    content = (
      <div className="rk-pack-card__wrap">
        <div className="rk-html-doc rk-pack-card__doc">
          <ShadowDocument doc={doc} fit extraCss={CARD_EXTRA_CSS} />
        </div>
      </div>
    );
  } else {
    content = (
      <p className="rk-pack-missing-line">
        {t('pack.cardMissing')}
        {cards && onOpenFile && (
          <>
            {' '}
            <button type="button" className="rk-linklike" onClick={() => onOpenFile(cards)}>
              {cards.name}
            </button>
          </>
        )}
      </p>
    );
  }
  return (
    <section id="pack-card" className="rk-panel">
      <h3>
        {t('pack.cardTitle')} <span className="rk-muted">· {t('pack.cardAsPrinted')}</span>
      </h3>
      {content}
    </section>
  );
}
