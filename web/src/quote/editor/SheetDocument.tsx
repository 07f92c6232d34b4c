import { useEffect, useState } from 'react';
import { EditableDocument } from './EditableDocument';
import { targetRole, type RowKind, type Sheet } from './editorModel';
import { FieldPopover } from './FieldPopover';
import { InlineEditor } from './InlineEditor';
import type { PreviewIssue, PreviewResult } from '../records';
import type { EditorSession, InlineEdit, PopoverState } from './session';

export interface SheetDocumentProps {
  session: EditorSession;
  sheet: Sheet;
  /** The sheet's document in the latest answer; null for a hidden sheet not rendered yet. */
  html: string | null | undefined;
  changes: ReadonlySet<string>;
  shown: boolean;
  popover: PopoverState | null;
  inlineEdit: InlineEdit | null;
}

interface Shown {
  /** The answer the sheet's document comes from. */
  answer: PreviewResult;
  html: string | null;
  changes: ReadonlySet<string>;
  issues: readonly PreviewIssue[];
}

/**
 * What a sheet shows: the shown sheet the latest document at once; a hidden sheet takes it, with
 * its marks, after the next frame has painted, so an edit repaints what the user looks at first.
 * Its document is rendered then (`render`) when the answer does not hold it yet. A later edit
 * renders anew before that and replaces what was waiting, so the later one always wins.
 */
function useShown(latest: Shown, shown: boolean, render: () => Shown): Shown {
  const [lagging, setLagging] = useState(latest);
  const behind = lagging.answer !== latest.answer || lagging.changes !== latest.changes || lagging.issues !== latest.issues;
  useEffect(() => {
    if (!behind) return;
    if (shown) {
      setLagging(latest);
      return;
    }
    let timer: ReturnType<typeof setTimeout> | undefined;
    const frame = requestAnimationFrame(() => {
      timer = setTimeout(() => setLagging(latest.html === null ? render() : latest), 0);
    });
    return () => {
      cancelAnimationFrame(frame);
      clearTimeout(timer);
    };
  });
  return shown ? latest : lagging;
}

/** One sheet of the editor: its document, and the popover or inline editor open on it. */
export function SheetDocument({ session, sheet, html: latestHtml, changes: latestChanges, shown, popover, inlineEdit }: SheetDocumentProps) {
  const doc = session.current;
  const preview = session.preview(doc);
  const latest: Shown = { answer: preview, html: latestHtml ?? null, changes: latestChanges, issues: preview.errors };
  const { html, changes, issues } = useShown(latest, shown, () => {
    const answer = session.preview(doc, 'both');
    return { ...latest, html: (sheet === 'client' ? answer.client_html : answer.internal_html) ?? '' };
  });
  const focus = session.focusRequest?.sheet === sheet ? session.focusRequest.focus : null;
  const offer = popover ? session.storeOffer(popover.target) : null;
  return (
    // The sheet not shown stays laid out, out of sight and of clicks, the focus and the
    // accessibility tree (rk-qe__doc--off, `away`). Neither `hidden`, which throws its layout
    // away, nor `inert`, whose toggling styles every element of both sheets anew: each costs
    // seconds at a thousand lines.
    <div className={shown ? 'rk-qe__doc' : 'rk-qe__doc rk-qe__doc--off'} aria-hidden={shown ? undefined : true}>
      <EditableDocument
        id={`qe-doc-${sheet}`}
        away={!shown}
        html={html ?? ''}
        changed={changes}
        issues={issues}
        onPick={(target) => session.pick(sheet, target)}
        onRow={(action, rows) => void session.rowAction(sheet, action, rows)}
        onAdd={(list, kind) => session.addRow(sheet, list, kind as RowKind)}
        adds={(list) => session.addsOf(list)}
        rowTools={(rows) => session.rowOffer(sheet, rows)}
        focus={focus}
        locked={sheet === 'client'}
        active={popover?.target.el ?? null}
        uses={popover?.target.inputs ?? null}
      >
        {popover && (
          <FieldPopover
            key={popover.id}
            target={popover.target}
            sheet={sheet}
            quote={preview.quote}
            rule={targetRole(popover.target, preview.quote)}
            locale={session.locale}
            note={popover.note}
            store={offer ? { checked: popover.store, onChange: (checked) => session.setPopoverStore(checked) } : null}
            onJump={({ d }) => session.jump(d)}
            onSetHand={(path, incl) => session.setHand(path, incl)}
            onReset={(path) => session.reset(path)}
            onOrganization={session.isAdmin ? () => session.openOrganization() : undefined}
            onEdit={() => session.edit()}
            onClose={() => session.closePopover()}
          />
        )}
        {inlineEdit && (
          <InlineEditor
            key={inlineEdit.id}
            anchor={inlineEdit.target.el}
            kind={inlineEdit.kind}
            value={inlineEdit.seed}
            options={inlineEdit.options}
            error={session.inlineError}
            onCommit={(value, key, left) => session.commit(inlineEdit.id, value, key, left)}
            onCancel={(key) => session.cancel(inlineEdit.id, key)}
            onTyped={() => session.typedInto(inlineEdit.id)}
          />
        )}
      </EditableDocument>
    </div>
  );
}
