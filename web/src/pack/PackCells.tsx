// The small pieces of the pack's tables: status pills, marks, finding counts, the row comment
// button, the title cell and construct lists.
import { iconCirclePause, iconCommentAlt, iconHand, iconMinus, iconSuccess, iconWarning } from '@siemens/ix-icons/icons';
import { IxButton, IxPill } from '../ui/kit';
import { useId } from 'react';
import { useTranslation } from 'react-i18next';
import { formatDateTime } from '../ui/format';
import { translator } from '../i18n/translator';
import type { ReviewCounts } from './packNotes';
import { isKnownConstruct, statusLabel } from './packVocabulary';
import type { PartMark } from './usePackMarks';
import { markBidiControls } from '../ui/outsideText';

type PillVariant = 'success' | 'warning' | 'critical' | 'neutral' | 'info';
const STATUS_LOOK: Record<string, { variant: PillVariant; icon: string }> = {
  ok: { variant: 'success', icon: iconSuccess },
  warning: { variant: 'warning', icon: iconWarning },
  manual: { variant: 'critical', icon: iconHand },
  unfinished: { variant: 'neutral', icon: iconCirclePause },
  other: { variant: 'neutral', icon: iconMinus },
};

export function PackStatusPill({ status }: { status: string }) {
  const { t } = useTranslation();
  const look = Object.hasOwn(STATUS_LOOK, status) ? STATUS_LOOK[status] : undefined;
  return (
    <IxPill variant={look?.variant ?? 'neutral'} outline={false} icon={look?.icon}>
      {statusLabel(t, status)}
    </IxPill>
  );
}

/** Month and day as numbers in the UI language. */
const monthDay = (time: string) => new Intl.DateTimeFormat(translator.language || 'zh-CN', { month: 'numeric', day: 'numeric' }).format(new Date(time));

export function MarkCell({ mark }: { mark: PartMark | undefined }) {
  const { t } = useTranslation();
  if (!mark) return null;
  if (mark.own === true) {
    return (
      <span className="rk-pack-mark" data-mark="checked" title={mark.at ? t('pack.mark.checkedAt', { date: formatDateTime(mark.at) }) : t('pack.mark.checked')}>
        ✓{mark.at && <time dateTime={mark.at}> {monthDay(mark.at)}</time>}
      </span>
    );
  }
  if (mark.carried) {
    return (
      <span className="rk-pack-mark" data-mark="carried" title={t('pack.mark.carriedHelp', { n: mark.carried.fromNo, date: formatDateTime(mark.carried.at) })}>
        {t('pack.mark.carried')}
      </span>
    );
  }
  return (
    <span className="rk-pack-mark" data-mark="unchecked">
      —
    </span>
  );
}

export function ReviewCountChips({ counts }: { counts: ReviewCounts }) {
  const { t } = useTranslation();
  if (counts.customer === 0 && counts.shop === 0) return null;
  return (
    <span className="rk-pack-review">
      {counts.customer > 0 && (
        <IxPill variant="warning" outline title={t('pack.levels.customer')}>
          {t('pack.reviewCustomer', { count: counts.customer })}
        </IxPill>
      )}
      {counts.shop > 0 && (
        <IxPill variant="info" outline title={t('pack.levels.shop')}>
          {t('pack.reviewShop', { count: counts.shop })}
        </IxPill>
      )}
    </span>
  );
}

export function RowCommentButton({ label, count, onComment }: { label: string; count: number; onComment?: () => void }) {
  const { t } = useTranslation();
  const text = t('review.commentRow', { label });
  return (
    <IxButton className="rk-pack-row-comment" variant="subtle-tertiary" icon={iconCommentAlt} aria-label={text} title={text} disabled={!onComment} onClick={onComment}>
      {count > 0 && <span className="rk-pack-row-comment__n">{count}</span>}
    </IxButton>
  );
}

export function PartTitleCell({ id, name }: { id: string; name?: string }) {
  return (
    <>
      <div className="rk-table__title rk-ellipsis" title={markBidiControls(id)}>
        {markBidiControls(id)}
      </div>
      {name && (
        <div className="rk-table__sub rk-ellipsis" title={markBidiControls(name)}>
          {markBidiControls(name)}
        </div>
      )}
    </>
  );
}

/**
 * The non-empty texts joined by " · ", each unbroken with its separator, so that a narrow cell
 * breaks between them ("Q235 ·" over "1.5 mm") and never inside one.
 */
export function Segments({ texts }: { texts: readonly string[] }) {
  const shown = texts.filter((text) => text !== '');
  return shown.map((text, i) => [
    i > 0 && ' ',
    <span key={i} className="rk-pack-segment">
      {i < shown.length - 1 ? `${text} ·` : text}
    </span>,
  ]);
}

export function ConstructList({ codes }: { codes: readonly string[] }) {
  const { t } = useTranslation();
  const labelId = useId();
  return (
    <div className="rk-pack-constructs">
      <span className="rk-pack-constructs__label" id={labelId}>
        {t('pack.constructs')}
      </span>
      <ul aria-labelledby={labelId}>
        {codes.map((code, i) => (
          <li key={i} data-code={code}>
            {/* A known construct by its text (its code as the tooltip); an unknown one by its code. */}
            {isKnownConstruct(code) ? <span title={code}>{t(`pack.construct.${code}`)}</span> : <code>{code}</code>}
          </li>
        ))}
      </ul>
    </div>
  );
}
