// The agent's answer to one comment: its status, whether the run reached it, the reply, and for
// a whole-job comment the changes the agent declared. Agent texts are shown as plain text only.
import { IxPill } from '../ui/kit';
import { useTranslation } from 'react-i18next';
import { targetText, type Translate } from './model';
import type { CommentAnswer } from './revisionReport';

const STATUS_LOOK = {
  done: { variant: 'success', className: 'rk-answer__status--done' },
  partial: { variant: 'warning', className: 'rk-answer__status--partial' },
  declined: { variant: 'alarm', className: undefined },
} as const;

export function AnswerView({ answer }: { answer: CommentAnswer }) {
  const { t } = useTranslation();
  const translate = t as Translate;
  const { reply, notReached, whole } = answer;
  const declared = whole && reply ? reply.changed : [];
  return (
    <div className="rk-answer">
      <div className="rk-answer__tags">
        {reply === null && (
          <IxPill variant="neutral" outline data-status="none">
            {t('review.result.status.none')}
          </IxPill>
        )}
        {reply?.status && (
          <IxPill className={STATUS_LOOK[reply.status].className} variant={STATUS_LOOK[reply.status].variant} outline data-status={reply.status}>
            {t(`review.result.status.${reply.status}`)}
          </IxPill>
        )}
        {notReached && (
          <IxPill className="rk-review-tag rk-review-tag--not-reached" variant="warning" outline data-status="not-reached">
            {t('review.result.notReachedTag')}
          </IxPill>
        )}
      </div>
      {reply && reply.text !== '' && (
        <p className="rk-answer__reply">
          <span className="rk-answer__label">{t('review.result.replied')}</span>
          {reply.text}
        </p>
      )}
      {declared.length > 0 && (
        <p className="rk-answer__declared">
          {t('review.result.declared', { list: declared.map((target) => targetText(target, translate)).join(t('review.scope.sep')) })}
        </p>
      )}
    </div>
  );
}
