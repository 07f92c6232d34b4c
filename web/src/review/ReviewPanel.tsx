// The review column beside a pack agent's task: the drafts with their anchors, the comment a
// view asked for, whole-job comments, the scope and the submit button, the comments submitted
// earlier with the agent's answers, and the questions the open version waits on. Unsaved text
// holds navigation and closing behind a question.
import { IxButton, IxMessageBar, IxSpinner } from '../ui/kit';
import { useAtomValue } from 'jotai';
import { useEffect, useMemo, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { currentVersionOf, openVersion, revisionNo } from '../data/jobModel';
import type { Job } from '../data/records';
import { runGuarded } from '../platform/unsavedGuard';
import { useUnsavedGuard } from '../platform/useUnsavedGuard';
import { confirmDialog } from '../ui/confirmDialog';
import { failedRead, ReadFailed, ReadStale, staleRead } from '../ui/ReadFailed';
import { showNoticeToast } from '../ui/toast';
import { AnchoredCommentEditor } from './AnchoredCommentEditor';
import { CommentItem } from './CommentItem';
import { commentErrorText } from './commentErrorText';
import { attachSnapshotAtom, createCommentAtom, useCommentsSaving, useSnapshotsPending, useTaskComments } from './comments';
import { scopeText, type CommentRequest, type ReviewComment, type Translate } from './model';
import { ReviewEditor } from './ReviewEditor';
import { draftsOf, submitBlock, submittedOf } from './reviewPanelModel';
import { ReviewQuestions } from './ReviewQuestions';
import { answerFor } from './revisionReport';
import { useRevisionReports } from './revisionReportQuery';
import { nextRevisionNo } from './revisions';

export interface ReviewPanelProps {
  task: Job;
  versions: readonly Job[];
  shown: Job;
  onClose: () => void;
  onSubmit: (drafts: readonly ReviewComment[]) => void;
  asked?: CommentRequest | null;
  onAskedDone: (seq: number) => void;
}

/** Scrolled into view unless it already starts in the window, 48 px above its bottom at the latest. */
const BOTTOM_ROOM = 48;

export default function ReviewPanel({ task, versions, shown, onClose, onSubmit, asked = null, onAskedDone }: ReviewPanelProps) {
  const { t } = useTranslation();
  const translate = t as Translate;
  const read = useTaskComments(task.id);
  const saving = useCommentsSaving();
  const snapshots = useSnapshotsPending();
  const create = useAtomValue(createCommentAtom).mutateAsync;
  const attach = useAtomValue(attachSnapshotAtom).mutateAsync;

  const [dirty, setDirty] = useState<ReadonlySet<string>>(new Set());
  const markDirty = (key: string) => (value: boolean) =>
    setDirty((old) => {
      if (old.has(key) === value) return old;
      const next = new Set(old);
      if (value) next.add(key);
      else next.delete(key);
      return next;
    });
  const [wholeOpen, setWholeOpen] = useState(false);
  const [wholeSaving, setWholeSaving] = useState(false);
  const [askedSaving, setAskedSaving] = useState(false);
  const [generation, setGeneration] = useState(0);

  const current = currentVersionOf(task, versions);
  // A failed refresh keeps the drafts, and an edit open in one, on screen.
  const unread = failedRead(read);
  const stale = staleRead(read);
  const comments = read.data ?? [];
  const drafts = draftsOf(comments);
  const submitted = submittedOf(comments, versions);
  const versionOf = (id: string) => versions.find((version) => version.id === id) ?? (task.id === id ? task : undefined);

  // A submission sets submitted_in on the backend: the comments are read again when the versions move.
  const versionKey = versions.map((version) => `${version.id}:${version.status}`).join(',');
  const refetch = read.refetch;
  const seenKey = useRef(versionKey);
  useEffect(() => {
    if (seenKey.current === versionKey) return;
    seenKey.current = versionKey;
    void refetch();
  }, [versionKey, refetch]);

  const answering = useMemo(() => {
    const ids = new Set(comments.flatMap((comment) => (comment.submitted_in ? [comment.submitted_in] : [])));
    return versions.filter((version) => ids.has(version.id) && version.revision_kind === 'agent' && version.status === 'succeeded').map((version) => version.id);
  }, [comments, versions]);
  const { reports, failed: repliesFailed } = useRevisionReports(answering);

  const open = openVersion(versions);
  const waiting = open && open.status === 'running' && open.waiting_until ? open : null;
  const block = submitBlock(versions, saving, translate);
  const scope = scopeText(drafts, translate);

  const pending = asked !== null || dirty.size > 0 || saving;
  const guard = useRef({ pending: () => pending, ask: () => confirmDialog(t('review.discard'), t('review.discardConfirm'), t('review.discard'), t('common.back')) });
  guard.current = { pending: () => pending, ask: () => confirmDialog(t('review.discard'), t('review.discardConfirm'), t('review.discard'), t('common.back')) };
  useUnsavedGuard(guard, pending);

  const panel = useRef<HTMLDivElement>(null);
  useEffect(() => {
    const box = panel.current?.getBoundingClientRect();
    if (box && (box.top < 0 || box.top > window.innerHeight - BOTTOM_ROOM)) panel.current?.scrollIntoView?.({ block: 'start' });
  }, []);

  const saveAsked = async (request: CommentRequest, body: string) => {
    setAskedSaving(true);
    let comment: ReviewComment;
    try {
      comment = await create({ taskId: task.id, jobId: shown.id, body, anchor: request.anchor });
    } catch (error) {
      showNoticeToast('error', t('common.error'), commentErrorText(translate, error));
      return;
    } finally {
      setAskedSaving(false);
    }
    setGeneration((n) => n + 1);
    onAskedDone(request.seq);
    if (!request.snapshot) return;
    try {
      await attach({ comment, snapshot: request.snapshot });
    } catch (error) {
      console.warn('The snapshot of a saved comment could not be attached', error);
      showNoticeToast('error', t('common.error'), t('review.snapshotFailed', { message: commentErrorText(translate, error) }));
    }
  };

  const saveWhole = async (body: string) => {
    setWholeSaving(true);
    try {
      await create({ taskId: task.id, jobId: current.id, body, anchor: null });
      setWholeOpen(false);
    } catch (error) {
      showNoticeToast('error', t('common.error'), commentErrorText(translate, error));
    } finally {
      setWholeSaving(false);
    }
  };

  return (
    <div id="review-panel" ref={panel} className="rk-review-panel">
      {waiting && <ReviewQuestions job={waiting} />}
      <section className="rk-panel">
        <div className="rk-review-panel__head">
          <h2 className="rk-panel__title">{t('review.title')}</h2>
          <IxButton id="review-close" variant="subtle-secondary" onClick={() => void runGuarded(onClose)}>
            {t('review.close')}
          </IxButton>
        </div>
        <div className="rk-review__body">
          {shown.id !== current.id && (
            <IxMessageBar id="review-not-current" type="info" persistent>
              {t('review.notCurrent', { n: revisionNo(current) })}
            </IxMessageBar>
          )}
          {asked && (
            <AnchoredCommentEditor
              request={asked}
              shown={shown}
              writable={shown.id === current.id}
              saving={askedSaving}
              generation={generation}
              onDirty={markDirty('asked')}
              onSave={(body) => void saveAsked(asked, body)}
              onCancel={() => onAskedDone(asked.seq)}
            />
          )}
          {stale && <ReadStale id="review-read-stale" read={stale} />}
          {unread ? (
            <ReadFailed id="review-read-error" read={unread} />
          ) : read.isPending ? (
            <IxSpinner size="small" />
          ) : drafts.length > 0 ? (
            <ol id="review-drafts" className="rk-review-list">
              {drafts.map((comment, i) => (
                <CommentItem key={comment.id} comment={comment} n={i + 1} current={current} versionOf={versionOf} onDirty={markDirty(`edit:${comment.id}`)} saving={snapshots.has(comment.id)} />
              ))}
            </ol>
          ) : (
            !wholeOpen && <p id="review-empty" className="rk-review-note">{t('review.empty')}</p>
          )}
          {wholeOpen ? (
            <div id="review-new">
              <ReviewEditor id="review-new" saving={wholeSaving} focus={wholeOpen} onDirty={markDirty('new')} onSave={(body) => void saveWhole(body)} onCancel={() => setWholeOpen(false)} />
            </div>
          ) : (
            <IxButton id="review-add-whole" variant="subtle-primary" onClick={() => setWholeOpen(true)}>
              {t('review.addWhole')}
            </IxButton>
          )}
          <div className="rk-review-submit">
            {scope !== '' && <p id="review-scope" className="rk-review-scope">{scope}</p>}
            <IxButton id="review-submit" title={block ?? undefined} disabled={drafts.length === 0 || block !== null} onClick={() => onSubmit(drafts)}>
              {t('review.submit', { count: drafts.length, n: nextRevisionNo(task, versions) })}
            </IxButton>
            {block && <p id="review-blocked" className="rk-review-note">{block}</p>}
          </div>
          {submitted.length > 0 && (
            <section id="review-submitted" className="rk-review-submitted">
              <h3 className="rk-review-submitted__title">{t('review.submitted')}</h3>
              {repliesFailed && <ReadFailed id="review-replies-failed" read={repliesFailed} />}
              <ul className="rk-review-list">
                {submitted.map((comment) => {
                  const report = comment.submitted_in ? reports.get(comment.submitted_in) : undefined;
                  return (
                    <CommentItem
                      key={comment.id}
                      comment={comment}
                      n={null}
                      current={current}
                      versionOf={versionOf}
                      answer={report ? answerFor(report, comment.id, !comment.anchor?.target) : undefined}
                    />
                  );
                })}
              </ul>
            </section>
          )}
        </div>
      </section>
    </div>
  );
}
