import { useLayoutEffect, useRef, useState, type KeyboardEvent } from 'react';
import { useTranslation } from 'react-i18next';
import { toLayer } from './layer';
import type { CommitKey } from './session';
import { composing } from './TextEditor';

export interface ToggleEditorProps {
  anchor: Element;
  layer: HTMLElement;
  value: unknown;
  error: string | null;
  onCommit: (value: unknown, key: CommitKey, left: boolean) => void;
  onCancel: (key: CommitKey) => void;
}

const keepFocus = (event: { preventDefault: () => void }) => event.preventDefault();

/** A check box for a yes/no value: estimated or taken from the customer's files. */
export function ToggleEditor({ anchor, layer, value, error, onCommit, onCancel }: ToggleEditorProps) {
  const { t } = useTranslation();
  const inputRef = useRef<HTMLInputElement>(null);
  const boxRef = useRef<HTMLLabelElement>(null);
  const [checked, setChecked] = useState(value === true);
  const [place, setPlace] = useState<{ left: number; top: number } | null>(null);

  useLayoutEffect(() => {
    const placeIt = () => {
      const target = toLayer(anchor.getBoundingClientRect(), layer);
      const height = boxRef.current?.offsetHeight ?? 0;
      setPlace({ left: target.left - 4, top: target.top + target.height / 2 - height / 2 });
    };
    placeIt();
    const observer = new ResizeObserver(placeIt);
    if (layer.parentElement) observer.observe(layer.parentElement);
    return () => observer.disconnect();
  }, [anchor, layer]);

  // Focused once placed: until then the box is hidden, and a hidden input takes no focus.
  const placed = place !== null;
  useLayoutEffect(() => {
    if (placed) inputRef.current?.focus({ preventScroll: true });
  }, [placed]);

  const keyDown = (event: KeyboardEvent) => {
    if (composing(event)) return;
    if (event.key === 'Escape') {
      event.preventDefault();
      onCancel('none');
    } else if (event.key === 'Enter') {
      event.preventDefault();
      onCommit(checked, 'none', false);
    } else if (event.key === 'Tab') {
      event.preventDefault();
      onCommit(checked, event.shiftKey ? 'shift-tab' : 'tab', false);
    }
  };

  return (
    <label
      ref={boxRef}
      className="rk-qe-toggle"
      style={place ? { left: place.left, top: place.top } : { left: 0, top: 0, visibility: 'hidden' }}
      onMouseDown={keepFocus}
    >
      <input
        ref={inputRef}
        type="checkbox"
        id="qe-inline"
        checked={checked}
        onChange={(event) => {
          setChecked(event.target.checked);
          onCommit(event.target.checked, 'none', false);
        }}
        onKeyDown={keyDown}
        onBlur={() => onCommit(checked, 'none', true)}
      />
      {t('quoteEditor.assumed')}
      {error && (
        <span id="qe-inline-error" className="rk-qe-inline__error" role="alert">
          {error}
        </span>
      )}
    </label>
  );
}
