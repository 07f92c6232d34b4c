// The part's process card as printed: cut out of the pack's process cards file and shown only
// through the document sanitiser.
import { iconCommentAlt } from '@siemens/ix-icons/icons';
import { IxButton, IxMessageBar, IxSpinner } from '../ui/kit';
import { useEffect, useMemo, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import type { JobArtifact } from '../data/records';
import { useArtifactBytes } from '../data/storedBytes';
import { archiveErrorText, isReadFailure } from '../ui/archiveErrorText';
import { failedRead, ReadFailed } from '../ui/ReadFailed';
import { sanitizeHtml, ShadowDocument } from '../viewers';
import { partAnchor } from '../review';
import { chipPosition, selectionInShadow } from './cardSelection';
import { processCardDocument } from './processCards';
import { markBidiControls } from '../ui/outsideText';

export const CARD_EXTRA_CSS = '.rk-desk > .pq { min-height: 0; }';

export interface ProcessCardViewProps {
  cards: JobArtifact | undefined;
  partId: string;
  position: number;
  packIds: ReadonlySet<string>;
  onOpenFile?: (artifact: JobArtifact) => void;
  /** Asks for a comment on the selected text; absent when commenting is not possible. */
  onQuote?: (quote: string) => void;
}

/** A range the page can measure, from a live or a static one. */
function measurable(range: Range | StaticRange): Range {
  if (range instanceof Range) return range;
  const live = document.createRange();
  live.setStart(range.startContainer, range.startOffset);
  live.setEnd(range.endContainer, range.endOffset);
  return live;
}

export function ProcessCardView({ cards, partId, position, packIds, onOpenFile, onQuote }: ProcessCardViewProps) {
  const { t } = useTranslation();
  const wrap = useRef<HTMLDivElement>(null);
  const [desk, setDesk] = useState<HTMLElement | null>(null);
  const [chip, setChip] = useState<{ quote: string; top: number; left: number } | null>(null);
  const bytes = useArtifactBytes(cards?.storage_path, Boolean(cards));
  const idsKey = [...packIds].join('\n');
  const doc = useMemo(() => {
    if (!bytes.data) return null;
    const html = processCardDocument(new TextDecoder().decode(bytes.data), partId, position, packIds);
    return html === null ? null : sanitizeHtml(html);
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [bytes.data, partId, position, idsKey]);

  useEffect(() => {
    const wrapper = wrap.current;
    const root = desk?.getRootNode();
    if (!onQuote || !doc || !wrapper || !desk || !(root instanceof ShadowRoot)) {
      setChip(null);
      return;
    }
    const update = () => {
      const range = selectionInShadow(root, desk);
      const live = range && measurable(range);
      const quote = live ? (partAnchor({ id: partId }, 'card', { quote: live.toString() }).quote ?? '') : '';
      if (!live || quote === '') return setChip(null);
      setChip({ quote, ...chipPosition(live.getBoundingClientRect(), wrapper.getBoundingClientRect()) });
    };
    document.addEventListener('selectionchange', update);
    wrapper.addEventListener('pointerup', update);
    wrapper.addEventListener('keyup', update);
    return () => {
      document.removeEventListener('selectionchange', update);
      wrapper.removeEventListener('pointerup', update);
      wrapper.removeEventListener('keyup', update);
    };
  }, [onQuote, doc, desk, partId]);

  const commentOnChip = () => {
    if (!chip || !onQuote) return;
    onQuote(chip.quote);
    document.getSelection()?.removeAllRanges();
    setChip(null);
  };

  // The cards are written once: what was read of them stays true when reading them again fails.
  const unread = cards ? failedRead(bytes) : null;
  let content;
  if (unread && isReadFailure(unread.error)) {
    content = <ReadFailed id="pack-card-failed" read={unread} />;
  } else if (unread) {
    content = (
      <IxMessageBar type="alarm" persistent>
        {t('viewer.failed', { message: archiveErrorText(t, unread.error) })}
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
      <div ref={wrap} className="rk-pack-card__wrap">
        <div className="rk-html-doc rk-pack-card__doc">
          <ShadowDocument doc={doc} fit extraCss={CARD_EXTRA_CSS} onMount={setDesk} />
        </div>
        {chip && (
          <IxButton
            id="pack-card-comment"
            className="rk-select-chip"
            variant="primary"
            icon={iconCommentAlt}
            title={t('review.commentOn', { quote: chip.quote })}
            ref={(button) => {
              button?.style.setProperty('top', `${chip.top}px`);
              button?.style.setProperty('left', `${chip.left}px`);
            }}
            onMouseDown={(event) => event.preventDefault()}
            onClick={commentOnChip}
          >
            {t('review.comment')}
          </IxButton>
        )}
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
              {markBidiControls(cards.name)}
            </button>
          </>
        )}
      </p>
    );
  }
  return (
    <section id="pack-card" className="rk-panel rk-pack-card">
      <h3>
        {t('pack.cardTitle')} <span className="rk-muted">· {t('pack.cardAsPrinted')}</span>
      </h3>
      {content}
    </section>
  );
}
