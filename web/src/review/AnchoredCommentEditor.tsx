// The comment a view asked for: where it points, its snapshot once made, and its editor, which
// is blocked when the shown version is no longer the current one.
import { IxMessageBar } from '../ui/kit';
import { useEffect, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { revisionNo } from '../data/jobModel';
import type { Job } from '../data/records';
import { isUnnameable } from './CommentItem';
import { SNAPSHOT_NAME } from './comments';
import { locatorText, type CommentRequest, type Translate } from './model';
import { ReviewEditor } from './ReviewEditor';

export interface AnchoredCommentEditorProps {
  request: CommentRequest;
  shown: Pick<Job, 'revision_no'>;
  writable: boolean;
  saving: boolean;
  generation: number;
  onDirty?: (dirty: boolean) => void;
  onSave: (text: string) => void;
  onCancel: () => void;
}

/** The snapshot's address while shown; a failed snapshot shows none. */
function useSnapshotUrl(snapshot: Promise<Blob> | undefined): string | null {
  const [url, setUrl] = useState<string | null>(null);
  useEffect(() => {
    setUrl(null);
    if (!snapshot) return;
    let made: string | null = null;
    let live = true;
    snapshot.then(
      (blob) => {
        if (!live) return;
        made = URL.createObjectURL(blob);
        setUrl(made);
      },
      () => undefined,
    );
    return () => {
      live = false;
      if (made) URL.revokeObjectURL(made);
    };
  }, [snapshot]);
  return url;
}

export function AnchoredCommentEditor({ request, shown, writable, saving, generation, onDirty, onSave, onCancel }: AnchoredCommentEditorProps) {
  const { t } = useTranslation();
  const box = useRef<HTMLDivElement>(null);
  const url = useSnapshotUrl(request.snapshot);
  // Braced: browsers now answer scrollIntoView with a promise, which React would take for the cleanup.
  useEffect(() => {
    box.current?.scrollIntoView?.({ block: 'nearest' });
  }, [request.seq]);

  return (
    <div id="review-anchored-comment" ref={box} className="rk-review-comment rk-review-comment--new">
      <div className="rk-review-comment__where">{locatorText(request.anchor, t as Translate)}</div>
      {isUnnameable(request) && <p className="rk-review-unnameable">{t('review.unnameable')}</p>}
      {request.anchor.quote && <blockquote className="rk-review-comment__quote">{request.anchor.quote}</blockquote>}
      {!writable && (
        <IxMessageBar id="review-asked-not-current" type="alarm" persistent>
          {t('review.askedNotCurrent', { n: revisionNo(shown) })}
        </IxMessageBar>
      )}
      <ReviewEditor key={generation} id="review-anchored" saving={saving} blocked={!writable} focus={request.seq} onDirty={onDirty} onSave={onSave} onCancel={onCancel} />
      {url && <img className="rk-review-snapshot" src={url} alt={t('review.snapshot')} title={SNAPSHOT_NAME} />}
    </div>
  );
}
