// In place of what a version's files or events would have shown when their read failed: the
// failure as every read says it (a backend that could not be reached says so) and a retry, never
// an empty state that says there is nothing.
import { IxButton } from '../ui/kit';
import type { UseQueryResult } from '@tanstack/react-query';
import { useTranslation } from 'react-i18next';
import { failureText } from '../ui/format';
import { useRefresh } from '../ui/useRefresh';

export interface FailedRead {
  error: unknown;
  retry: () => Promise<unknown>;
}

/** The first of the reads that failed with nothing to show, with a retry of every failed one. */
export function failedRead(...reads: readonly UseQueryResult<unknown>[]): FailedRead | null {
  const failed = reads.filter((read) => read.isError && read.data === undefined);
  if (failed.length === 0) return null;
  return { error: failed[0]!.error, retry: () => Promise.all(failed.map((read) => read.refetch())).then((answers) => answers.find((answer) => answer.isError) ?? answers[0]) };
}

export function ReadFailed({ id, read }: { id: string; read: FailedRead }) {
  const { t } = useTranslation();
  const { refreshing, refresh } = useRefresh(read.retry);
  return (
    <div id={id} className="rk-read-failed">
      <p className="rk-empty">{`${t('common.error')}: ${failureText(read.error)}`}</p>
      <IxButton id={`${id}-retry`} variant="subtle-primary" loading={refreshing} onClick={() => void refresh()}>
        {t('common.retry')}
      </IxButton>
    </div>
  );
}
