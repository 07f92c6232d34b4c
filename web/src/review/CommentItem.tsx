// One comment of the review panel: where it points, its tags, its body or editor, its files,
// and on a draft the actions that edit, attach to and delete it. Bodies are plain text only.
import { IxButton, IxPill } from '../ui/kit';
import { useAtomValue } from 'jotai';
import { useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { revisionNo } from '../data/jobModel';
import type { Job } from '../data/records';
import { confirmDialog } from '../ui/confirmDialog';
import { notifySaved } from '../ui/savedNotice';
import { showNoticeToast, showSuccessToast } from '../ui/toast';
import { AnswerView } from './AnswerView';
import { commentErrorText } from './commentErrorText';
import { addCommentFilesAtom, deleteCommentAtom, downloadCommentFileAtom, removeCommentFileAtom, updateCommentAtom } from './comments';
import { TooManyFilesError } from './errors';
import { locatorText, MAX_COMMENT_FILES, type CommentFile, type ReviewComment, type Translate } from './model';
import { ReviewEditor } from './ReviewEditor';
import type { CommentAnswer } from './revisionReport';
import { markBidiControls, OutsideText } from '../ui/outsideText';

export interface CommentItemProps {
  comment: ReviewComment;
  n: number | null;
  current: Pick<Job, 'id' | 'revision_no'>;
  versionOf: (id: string) => Pick<Job, 'id' | 'revision_no'> | undefined;
  onDirty?: (dirty: boolean) => void;
  /** A snapshot is being attached. */
  saving?: boolean;
  answer?: CommentAnswer;
}

type Busy = 'save' | 'delete' | 'files' | 'download' | null;

/** A part anchor whose part cannot be named: the comment goes as a whole-job comment. */
export const isUnnameable = (comment: Pick<ReviewComment, 'anchor'>) => comment.anchor?.kind === 'part' && comment.anchor.target === null;

export function CommentItem({ comment, n, current, versionOf, onDirty, saving = false, answer }: CommentItemProps) {
  const { t } = useTranslation();
  const translate = t as Translate;
  const [editing, setEditing] = useState(false);
  const [busy, setBusy] = useState<Busy>(null);
  const picker = useRef<HTMLInputElement>(null);
  const update = useAtomValue(updateCommentAtom).mutateAsync;
  const remove = useAtomValue(deleteCommentAtom).mutateAsync;
  const addFiles = useAtomValue(addCommentFilesAtom).mutateAsync;
  const removeFile = useAtomValue(removeCommentFileAtom).mutateAsync;
  const download = useAtomValue(downloadCommentFileAtom).mutateAsync;

  const draft = comment.submitted_in === null;
  const written = versionOf(comment.job_id);
  const carrier = comment.submitted_in ? versionOf(comment.submitted_in) : undefined;
  const full = comment.files.length >= MAX_COMMENT_FILES;
  const idle = busy === null && !saving;

  const run = async (kind: Exclude<Busy, null>, action: () => Promise<unknown>): Promise<boolean> => {
    setBusy(kind);
    try {
      await action();
      return true;
    } catch (error) {
      showNoticeToast('error', t('common.error'), commentErrorText(translate, error));
      return false;
    } finally {
      setBusy(null);
    }
  };

  const pick = (list: FileList | null) => {
    const files = [...(list ?? [])];
    if (picker.current) picker.current.value = '';
    if (files.length === 0) return;
    const room = MAX_COMMENT_FILES - comment.files.length;
    if (files.length > room) {
      showNoticeToast('error', t('common.error'), commentErrorText(translate, new TooManyFilesError(Math.max(room, 0))));
      return;
    }
    void run('files', () => addFiles({ comment, files }));
  };

  const askDelete = async () => {
    const label = String(n ?? '');
    if (!(await confirmDialog(t('review.deleteTitle', { n: label }), t('review.deleteConfirm', { n: label }), t('review.delete'), t('common.cancel')))) return;
    if (await run('delete', () => remove(comment))) showSuccessToast(t('review.deleted'));
  };

  const save = async (body: string) => {
    if (await run('save', () => update({ comment, body }))) setEditing(false);
  };

  const fetchFile = (file: CommentFile) =>
    void run('download', async () => {
      const path = await download({ comment, file });
      if (path) notifySaved(translate, path);
    });

  return (
    <li className={draft ? 'rk-review-comment' : 'rk-review-comment rk-review-comment--submitted'} data-comment={comment.id}>
      <div className="rk-review-comment__head">
        {n !== null && <strong className="rk-review-comment__n">{n}</strong>}
        <span className="rk-review-comment__where">{locatorText(comment.anchor, translate)}</span>
        {draft && written && written.id !== current.id && (
          <IxPill className="rk-review-tag" variant="neutral" outline>
            {t('review.writtenOn', { n: revisionNo(written) })}
          </IxPill>
        )}
        {!draft && (
          <IxPill className="rk-review-tag rk-review-tag--submitted" variant="neutral" outline>
            {carrier ? t('review.submittedTo', { n: revisionNo(carrier) }) : t('review.submitted')}
          </IxPill>
        )}
        {draft && (busy !== null || saving) && (
          <IxPill className="rk-review-tag rk-review-tag--saving" variant="info" outline>
            {t('review.saving')}
          </IxPill>
        )}
      </div>
      {draft && !editing && (
        <div className="rk-review-comment__actions">
          <IxButton className="rk-comment-edit" variant="subtle-secondary" disabled={!idle} onClick={() => setEditing(true)}>
            {t('review.edit')}
          </IxButton>
          <IxButton className="rk-comment-attach" variant="subtle-secondary" title={t('review.attachHelp', { max: MAX_COMMENT_FILES })} disabled={!idle || full} onClick={() => picker.current?.click()}>
            {t('review.attach')}
          </IxButton>
          <IxButton className="rk-comment-delete" variant="subtle-secondary" disabled={!idle} onClick={() => void askDelete()}>
            {t('review.delete')}
          </IxButton>
          <input ref={picker} className="rk-comment-files" type="file" multiple hidden onChange={(event) => pick(event.target.files)} />
        </div>
      )}
      {isUnnameable(comment) && <p className="rk-review-unnameable">{t('review.unnameable')}</p>}
      {comment.anchor?.quote && <blockquote className="rk-review-comment__quote">{comment.anchor.quote}</blockquote>}
      {editing ? (
        <ReviewEditor id={`review-edit-${comment.id}`} initial={comment.body} saving={busy === 'save'} onDirty={onDirty} onSave={(body) => void save(body)} onCancel={() => setEditing(false)} />
      ) : (
        <p className="rk-review-comment__body">{comment.body}</p>
      )}
      {comment.files.length > 0 && (
        <ul className="rk-review-files">
          {comment.files.map((file) => (
            <li key={file.path} className="rk-review-file">
              <IxButton className="rk-review-file__name" variant="subtle-primary" title={t('review.download', { name: markBidiControls(file.name) })} disabled={busy !== null} onClick={() => fetchFile(file)}>
                <OutsideText text={file.name} />
              </IxButton>
              {draft && (
                <IxButton
                  className="rk-comment-remove-file"
                  variant="subtle-secondary"
                  aria-label={t('review.removeFile', { name: markBidiControls(file.name) })}
                  title={t('review.removeFile', { name: markBidiControls(file.name) })}
                  disabled={!idle}
                  onClick={() => void run('files', () => removeFile({ comment, file }))}
                >
                  ×
                </IxButton>
              )}
            </li>
          ))}
        </ul>
      )}
      {!draft && answer && <AnswerView answer={answer} />}
    </li>
  );
}
