// What an agent revision answered, from the report its worker wrote: a reply per carried
// comment, the comments the run did not reach (with the action that puts them back to drafts),
// what the worker put back or left out, and its warnings. Agent texts are plain text only.
import { IxButton, IxMessageBar } from '../ui/kit';
import { useAtomValue } from 'jotai';
import { useMemo, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { revisionNo } from '../data/jobModel';
import { failedRead, ReadFailed } from '../ui/ReadFailed';
import type { Job } from '../data/records';
import { userIdAtom } from '../state/session';
import { AnswerView } from './AnswerView';
import { carriedLocator, redoComments, type CarriedComment } from './carriedComments';
import { putBackCommentsAtom, putBackErrorText, useTaskComments } from './comments';
import { targetText, type Translate } from './model';
import { findPutBackDrafts } from './putBackDrafts';
import { answerFor, warningText, type RevisionReport } from './revisionReport';
import { useRevisionReport } from './revisionReportQuery';

export interface RevisionResultProps {
  task: Job;
  versions: readonly Job[];
  /** An agent version. */
  shown: Job;
}

interface Numbered {
  n: number;
  comment: CarriedComment;
}

export default function RevisionResult({ task, versions, shown }: RevisionResultProps) {
  const { t } = useTranslation();
  const read = useRevisionReport(shown.id);
  const failed = failedRead(read);
  if (failed) return <ReadFailed id="revision-unread" read={failed} />;
  if (!read.data?.found) return null;
  if (!read.data.report) {
    return (
      <IxMessageBar id="revision-unread" type="warning" persistent>
        {t('review.result.unreadable')}
      </IxMessageBar>
    );
  }
  return <ReportView task={task} versions={versions} shown={shown} report={read.data.report} />;
}

function ReportView({ task, versions, shown, report }: RevisionResultProps & { report: RevisionReport }) {
  const { t, i18n } = useTranslation();
  const translate = t as Translate;
  const carried = useMemo<Numbered[]>(() => redoComments(shown.options).map((comment, i) => ({ n: i + 1, comment })), [shown.options]);
  const notReached = carried.filter(({ comment }) => report.not_reached.includes(comment.id));
  const targets = (list: readonly string[]) => list.map((target, i) => <li key={i}>{targetText(target, translate)}</li>);

  return (
    <>
      {carried.length > 0 && (
        <section className="rk-panel rk-result rk-revision-result" id="revision-replies">
          <h2 className="rk-panel__title">{t('review.result.title')}</h2>
          {notReached.length > 0 && <NotReached task={task} versions={versions} shown={shown} comments={notReached} />}
          <ol id="revision-comments" className="rk-revision-comments">
            {carried.map(({ n, comment }) => (
              <li key={comment.id} data-comment={comment.id}>
                <div className="rk-revision-comments__head">
                  <strong>{n}</strong> {carriedLocator(comment, translate)}
                </div>
                <p className="rk-revision-comments__text">{comment.text}</p>
                <AnswerView answer={answerFor(report, comment.id, comment.target === null)} />
              </li>
            ))}
          </ol>
        </section>
      )}
      {(report.put_back.length > 0 || report.dropped.length > 0 || report.warnings.length > 0) && (
        <section className="rk-panel rk-result rk-revision-result" id="revision-worker">
          <h2 className="rk-panel__title">{t('review.result.worker')}</h2>
          {report.put_back.length > 0 && (
            <div className="rk-revision-section">
              <h3 className="rk-revision-section__title">{t('review.result.putBackTitle')}</h3>
              <p className="rk-revision-section__help">{t('review.result.putBackHelp')}</p>
              <ul id="revision-put-back-list" className="rk-revision-targets">{targets(report.put_back)}</ul>
            </div>
          )}
          {report.dropped.length > 0 && (
            <div className="rk-revision-section">
              <h3 className="rk-revision-section__title">{t('review.result.droppedTitle')}</h3>
              <p className="rk-revision-section__help">{t('review.result.droppedHelp')}</p>
              <ul id="revision-dropped" className="rk-revision-targets">{targets(report.dropped)}</ul>
            </div>
          )}
          {report.warnings.length > 0 && (
            <div className="rk-revision-section">
              <h3 className="rk-revision-section__title">{t('review.result.warnings')}</h3>
              <ul id="revision-warnings" className="rk-revision-warnings">
                {report.warnings.map((warning, i) => (
                  <li key={i} data-code={warning.code}>
                    {warningText(warning, i18n.language)}
                  </li>
                ))}
              </ul>
            </div>
          )}
        </section>
      )}
    </>
  );
}

function NotReached({ task, versions, shown, comments }: RevisionResultProps & { comments: readonly Numbered[] }) {
  const { t } = useTranslation();
  const translate = t as Translate;
  const userId = useAtomValue(userIdAtom);
  const taskComments = useTaskComments(task.id);
  const { mutateAsync, isPending } = useAtomValue(putBackCommentsAtom);
  const [error, setError] = useState<string | null>(null);

  const ids = comments.map(({ comment }) => comment.id);
  const found = taskComments.data ? findPutBackDrafts(ids, taskComments.data, shown) : null;
  const unreadComments = failedRead(taskComments);
  const remaining = found ? ids.filter((id) => found.get(id) === null) : ids;
  const allBack = found !== null && remaining.length === 0;
  const stillDrafts = allBack ? [...found.values()].filter((draft) => draft !== null && draft.submitted_in === null) : [];
  const on = new Set(stillDrafts.map((draft) => draft!.job_id));
  // The drafts may be written on the root too, which the task's version list does not hold.
  const onVersion = on.size === 1 ? [task, ...versions].find((version) => on.has(version.id)) : undefined;

  const putBack = async () => {
    setError(null);
    try {
      await mutateAsync({ taskId: task.id, ids: remaining });
    } catch (failure) {
      setError(putBackErrorText(failure, translate));
    }
  };

  return (
    <div id="revision-not-reached" className="rk-not-reached">
      <h3>{t('review.result.notReached')}</h3>
      <p>{t('review.result.notReachedHelp')}</p>
      <ul>
        {comments.map(({ n, comment }) => (
          <li key={comment.id}>
            {t('review.result.commentNo', { n })}
            {' · '}
            {carriedLocator(comment, translate)}
          </li>
        ))}
      </ul>
      {userId === task.owner_id && (
        <IxButton id="revision-put-back" variant="secondary" disabled={isPending || !found || allBack} onClick={() => void putBack()}>
          {t(allBack ? 'review.result.putBackDone' : 'review.result.putBack')}
        </IxButton>
      )}
      {error && (
        <IxMessageBar id="revision-put-back-error" type="alarm" persistent>
          {error}
        </IxMessageBar>
      )}
      {stillDrafts.length > 0 && (
        <p id="revision-put-back-said">
          {onVersion
            ? t('review.result.putBackSaid', { count: stillDrafts.length, n: revisionNo(onVersion) })
            : t('review.result.putBackSaidAnywhere', { count: stillDrafts.length })}
        </p>
      )}
      {unreadComments && <ReadFailed id="revision-put-back-unread" read={unreadComments} />}
    </div>
  );
}
