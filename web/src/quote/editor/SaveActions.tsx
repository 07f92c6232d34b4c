import { IxButton } from '../../ui/kit';
import { useTranslation } from 'react-i18next';
import { WithTooltip } from '../../ui/WithTooltip';
import type { RevisionSave, SaveTask } from './revisionSave';

export interface SaveActionsProps {
  save: RevisionSave;
  at: SaveTask;
  /** The new revision's quotation number. */
  number: string;
  /** The preview prices completely. */
  complete: boolean;
  /** There is something to save: a change, or an open inline editor whose commit may be one. */
  dirty: boolean;
  onSave: () => void;
  onDiscard: () => void;
}

type BlockedProps = Pick<SaveActionsProps, 'save' | 'at' | 'complete'>;

/** Why Save is greyed (a version in the way, a preview that does not price), or null. */
function useBlockedReason({ save, at, complete }: BlockedProps): string | null {
  const { t } = useTranslation();
  const blocker = save.blocker(at);
  return blocker ? save.blockerText(blocker, at.shown) : complete ? null : t('quoteEditor.saveBlocked');
}

/**
 * Why Save is greyed, on the page under the toolbar: a tooltip shows only to a pointer that rests
 * on the button, and in the toolbar's row the text would push it onto a second one.
 */
export function SaveBlockedNote(props: BlockedProps) {
  const why = useBlockedReason(props);
  return (
    why && (
      <p id="quote-editor-save-why" className="rk-qe__why" role="note">
        {why}
      </p>
    )
  );
}

/** Discard, the removal of a blocking draft, and Save as the new revision. */
export function SaveActions({ save, at, number, complete, dirty, onSave, onDiscard }: SaveActionsProps) {
  const { t } = useTranslation();
  const n = save.revisionOf(at.task);
  const blocker = save.blocker(at);
  const draft = save.removableDraft(blocker);
  const why = useBlockedReason({ save, at, complete });
  const saveButton = (
    <IxButton
      id="quote-editor-save"
      className="rk-qe-save"
      variant="primary"
      title={t('quoteEditor.revisionNote', { number })}
      loading={save.saving}
      disabled={save.saving || !complete || !dirty || blocker !== null}
      onClick={onSave}
    >
      {t('quoteEditor.save', { revision: `R${n}` })}
    </IxButton>
  );
  return (
    <div className="rk-qe__actions">
      <IxButton id="quote-editor-discard" variant="subtle-primary" disabled={save.saving} onClick={onDiscard}>
        {t('quoteEditor.discard')}
      </IxButton>
      {draft && (
        <IxButton id="quote-editor-remove-draft" variant="danger-secondary" loading={save.deleting} disabled={save.deleting} onClick={() => void save.removeDraft(draft)}>
          {t('quoteEditor.removeDraft', { n: draft.revision_no ?? 0 })}
        </IxButton>
      )}
      {why ? <WithTooltip text={why}>{saveButton}</WithTooltip> : saveButton}
    </div>
  );
}
