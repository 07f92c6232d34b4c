// The text editor of a comment: at most 2,000 characters, saved trimmed; it tells whether it
// holds text that differs from what it started with.
import { IxButton } from '../ui/kit';
import { useEffect, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { MAX_COMMENT_BODY } from './model';

export interface ReviewEditorProps {
  /** Prefix of the element ids. */
  id?: string;
  initial?: string;
  saving: boolean;
  blocked?: boolean;
  /** The field takes the focus whenever this changes. */
  focus?: unknown;
  onDirty?: (dirty: boolean) => void;
  onSave: (text: string) => void;
  onCancel: () => void;
}

/** Whether Save may be pressed for the text. */
export function canSaveComment(text: string, initial: string, blocked: boolean): boolean {
  const trimmed = text.trim();
  if (blocked || trimmed === '') return false;
  return initial === '' || trimmed !== initial.trim();
}

export function ReviewEditor({ id = 'review-editor', initial = '', saving, blocked = false, focus, onDirty, onSave, onCancel }: ReviewEditorProps) {
  const { t } = useTranslation();
  const [text, setText] = useState(initial);
  const field = useRef<HTMLTextAreaElement>(null);
  const dirty = text.trim() !== initial.trim();

  const dirtyRef = useRef(onDirty);
  dirtyRef.current = onDirty;
  useEffect(() => dirtyRef.current?.(dirty), [dirty]);
  useEffect(() => () => dirtyRef.current?.(false), []);
  useEffect(() => field.current?.focus(), [focus]);

  return (
    <div className="rk-review-editor">
      <textarea
        ref={field}
        id={`${id}-body`}
        className="rk-review-editor__body"
        rows={4}
        maxLength={MAX_COMMENT_BODY}
        placeholder={t('review.placeholder')}
        disabled={saving}
        value={text}
        onChange={(event) => setText(event.target.value.slice(0, MAX_COMMENT_BODY))}
      />
      <div className="rk-review-editor__foot">
        <IxButton id={`${id}-cancel`} variant="secondary" disabled={saving} onClick={onCancel}>
          {t('common.cancel')}
        </IxButton>
        <IxButton id={`${id}-save`} loading={saving} disabled={saving || !canSaveComment(text, initial, blocked)} onClick={() => onSave(text.trim())}>
          {t('review.save')}
        </IxButton>
      </div>
    </div>
  );
}
