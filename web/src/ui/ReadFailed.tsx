import type { UseQueryResult } from '@tanstack/react-query';
import { useTranslation } from 'react-i18next';
import { failureText, isUnreachable } from './format';
import { IxButton } from './kit';
import { useRefresh, type Refetch } from './useRefresh';

export interface FailedRead {
  error: unknown;
  retry: Refetch;
}

/** Asks every failed one of the reads again; answers the first that failed again, else the first answer. */
export function refetchFailed(reads: readonly UseQueryResult<unknown>[]): ReturnType<Refetch> {
  return Promise.all(reads.filter((read) => read.isError).map((read) => read.refetch())).then((answers) => answers.find((answer) => answer.isError) ?? answers[0]);
}

/** The first of the reads that failed with nothing to show, with a retry of every failed one. */
export function failedRead(...reads: readonly UseQueryResult<unknown>[]): FailedRead | null {
  const failed = reads.filter((read) => read.isError && read.data === undefined);
  if (failed.length === 0) return null;
  return { error: failed[0]!.error, retry: () => refetchFailed(failed) };
}

/**
 * In place of what a read would have shown, never an empty state that says there is nothing: a
 * backend that could not be reached says so (it is not the data that is missing), any other
 * failure gives its reason; both with a retry (`<id>-retry`).
 */
export function ReadFailed({ id, read }: { id: string; read: FailedRead }) {
  const { t } = useTranslation();
  const { refreshing, refresh } = useRefresh(read.retry);
  const unreachable = isUnreachable(read.error);
  return (
    <div id={id} className="rk-read-failed" role="alert">
      <p className="rk-empty">
        <strong>{unreachable ? t('network.unreachable') : t('common.error')}</strong>
        {` · ${unreachable ? t('network.unreachableHint') : failureText(read.error)}`}
      </p>
      <IxButton id={`${id}-retry`} variant="subtle-primary" loading={refreshing} onClick={() => void refresh()}>
        {t('common.retry')}
      </IxButton>
    </div>
  );
}

