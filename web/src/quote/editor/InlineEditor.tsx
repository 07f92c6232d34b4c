import { createPortal } from 'react-dom';
import type { FieldKind } from '../fields';
import { ChoiceEditor } from './ChoiceEditor';
import { layerOf } from './layer';
import type { CommitKey } from './session';
import { TextEditor } from './TextEditor';
import { ToggleEditor } from './ToggleEditor';

export interface InlineEditorProps {
  anchor: Element;
  kind: FieldKind;
  /** The value the editor starts from. */
  value: unknown;
  options: readonly string[];
  error: string | null;
  onCommit: (value: unknown, key: CommitKey, left: boolean) => void;
  onCancel: (key: CommitKey) => void;
  /** Told when the user first types into a text box. */
  onTyped: () => void;
}

/** Typing or choosing a value in place, drawn over it in its document's layer. */
export function InlineEditor({ anchor, kind, value, options, error, onCommit, onCancel, onTyped }: InlineEditorProps) {
  const layer = layerOf(anchor);
  if (!layer || !anchor.isConnected) return null;
  const common = { anchor, layer, value, error, onCommit, onCancel };
  const editor =
    kind === 'toggle' ? (
      <ToggleEditor {...common} />
    ) : kind === 'grade' || kind === 'level' || kind === 'confidence' ? (
      <ChoiceEditor {...common} kind={kind} options={options} onTyped={onTyped} />
    ) : (
      <TextEditor {...common} kind={kind} onTyped={onTyped} />
    );
  return createPortal(editor, layer);
}
