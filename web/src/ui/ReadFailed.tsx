import type { UseQueryResult } from '@tanstack/react-query';
import { useTranslation } from 'react-i18next';
import { failureText, formatRelativeTime, isUnreachable } from './format';
import { IxButton, IxMessageBar } from './kit';
import { useRefresh, type Refetch } from './useRefresh';

export interface FailedRead {
  error: unknown;
  retry: Refetch;
}

/** A read that failed while what it read before is still shown: that was read at `at`. */
export interface StaleRead extends FailedRead {
  at: number;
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
 * The first of the reads that failed while what they read before is still there, with a retry of
 * every such one: what is shown stays, told as what was read last (the oldest of them).
 */
export function staleRead(...reads: readonly UseQueryResult<unknown>[]): StaleRead | null {
  const stale = reads.filter((read) => read.isError && read.data !== undefined);
  if (stale.length === 0) return null;
  return { error: stale[0]!.error, retry: () => refetchFailed(stale), at: Math.min(...stale.map((read) => read.dataUpdatedAt)) };
}

/**
 * Above what a read showed when asking again failed: what is shown stays (an editor open in it
 * keeps its text), with why it could not be refreshed, when it was read, and a retry
 * (`<id>-retry`).
 */
export function ReadStale({ id, read, note = 'common.lastRead' }: { id: string; read: StaleRead; note?: 'common.lastRead' | 'jobs.lastRead' | 'job.lastRead' }) {
  const { t } = useTranslation();
  const { refreshing, refresh } = useRefresh(read.retry);
  return (
    <IxMessageBar id={id} className="rk-read-stale" type="warning" persistent>
      <div className="rk-row">
        <span>{`${failureText(read.error)}. ${t(note, { when: formatRelativeTime(read.at) })}`}</span>
        <IxButton id={`${id}-retry`} variant="tertiary" loading={refreshing} onClick={() => void refresh()}>
          {t('common.retry')}
        </IxButton>
      </div>
    </IxMessageBar>
  );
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

