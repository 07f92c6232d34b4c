import { useTranslation } from 'react-i18next';
import { failureText, formatRelativeTime } from './format';
import { IxButton, IxMessageBar } from './kit';
import { useRefresh, type Refetch } from './useRefresh';

export interface LastReadNoteProps {
  /** The element's id; its retry is `<id>-retry`. */
  id: string;
  /** Why the read after the last one failed. */
  error: unknown;
  /** When what is shown was read. */
  readAt: number;
  /** The sentence that says what is shown, with `when`. */
  text: 'jobs.lastRead' | 'job.lastRead';
  retry: Refetch;
}

/**
 * Above what a screen shows once a read after the first failed: it is what was read last, not
 * the backend's now (a backend that cannot be reached says so), with a retry.
 */
export function LastReadNote({ id, error, readAt, text, retry }: LastReadNoteProps) {
  const { t } = useTranslation();
  const { refreshing, refresh } = useRefresh(retry);
  return (
    <IxMessageBar id={id} type="warning" persistent>
      <div className="rk-row">
        <span>{`${failureText(error)}. ${t(text, { when: formatRelativeTime(readAt) })}`}</span>
        <IxButton id={`${id}-retry`} variant="tertiary" loading={refreshing} onClick={() => void refresh()}>
          {t('common.retry')}
        </IxButton>
      </div>
    </IxMessageBar>
  );
}
