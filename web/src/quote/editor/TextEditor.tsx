import { useLayoutEffect, useRef, useState, type KeyboardEvent } from 'react';
import { useTranslation } from 'react-i18next';
import type { FieldKind } from '../fields';
import type { CommitKey } from './session';
import { seedText, readTyped, textBox } from './inlineText';
import { toLayer, type Box } from './layer';

export interface TextEditorProps {
  anchor: Element;
  layer: HTMLElement;
  kind: FieldKind;
  value: unknown;
  error: string | null;
  placeholder?: string;
  /** Counts as typed from the start (a grade typed after choosing Other). */
  typed?: boolean;
  onCommit: (value: unknown, key: CommitKey, left: boolean) => void;
  onCancel: (key: CommitKey) => void;
  /** Told at every key that changes the text: opening the box is no change yet. */
  onTyped?: () => void;
}

/** While an input method composes, keys belong to it. */
export const composing = (event: KeyboardEvent) => event.nativeEvent.isComposing || event.keyCode === 229;

function fontOf(anchor: Element): { size: number; family: string; weight: string } {
  const source = anchor.classList.contains('pq-empty') && anchor.parentElement ? anchor.parentElement : anchor;
  const style = getComputedStyle(source);
  const size = Number.parseFloat(style.fontSize);
  return { size: Number.isFinite(size) && size > 0 ? size : 12, family: style.fontFamily, weight: style.fontWeight };
}

/** A box typed into over the value: numbers, percentages, one line of text, or several. */
export function TextEditor({ anchor, layer, kind, value, error, placeholder, typed: typedAtStart = false, onCommit, onCancel, onTyped }: TextEditorProps) {
  const { t } = useTranslation();
  const inputRef = useRef<HTMLInputElement & HTMLTextAreaElement>(null);
  const typed = useRef(typedAtStart);
  const [text, setText] = useState(() => seedText(kind, value));
  const [notNumber, setNotNumber] = useState(false);
  const [box, setBox] = useState<Box | null>(null);
  const font = useRef(fontOf(anchor));

  useLayoutEffect(() => {
    const cell = anchor.closest('td, th');
    const place = () =>
      setBox(textBox(kind, toLayer(anchor.getBoundingClientRect(), layer), font.current.size, cell ? toLayer(cell.getBoundingClientRect(), layer) : undefined));
    place();
    const observer = new ResizeObserver(place);
    if (layer.parentElement) observer.observe(layer.parentElement);
    return () => observer.disconnect();
  }, [anchor, layer, kind]);

  // The focus once the box is placed: until then it is hidden, and a hidden input takes no focus
  // (keys typed straight after the Tab that opened it would be lost).
  const focused = useRef(false);
  useLayoutEffect(() => {
    const input = inputRef.current;
    if (!input || !box || focused.current) return;
    focused.current = true;
    input.focus({ preventScroll: true });
    input.select();
  }, [box]);

  const commit = (key: CommitKey, left: boolean) => {
    if (!typed.current) {
      onCancel(key);
      return;
    }
    const reading = readTyped(kind, text);
    if ('notNumber' in reading) {
      setNotNumber(true);
      return;
    }
    onCommit(reading.value, key, left);
  };

  const keyDown = (event: KeyboardEvent) => {
    if (composing(event)) return;
    if (event.key === 'Escape') {
      event.preventDefault();
      onCancel('none');
    } else if (event.key === 'Tab') {
      event.preventDefault();
      commit(event.shiftKey ? 'shift-tab' : 'tab', false);
    } else if (event.key === 'Enter' && (kind !== 'lines' || event.ctrlKey || event.metaKey)) {
      event.preventDefault();
      commit('none', false);
    }
  };

  const change = (next: string) => {
    onTyped?.();
    typed.current = true;
    setNotNumber(false);
    setText(next);
  };

  const shownError = notNumber ? t('quoteEditor.notNumber') : error;
  const numeric = kind === 'number' || kind === 'percent';
  const common = {
    id: 'qe-inline',
    ref: inputRef,
    value: text,
    spellCheck: false,
    autoComplete: 'off',
    placeholder,
    'aria-invalid': shownError ? true : undefined,
    'aria-errormessage': shownError ? 'qe-inline-error' : undefined,
    onChange: (event: { target: { value: string } }) => change(event.target.value),
    onKeyDown: keyDown,
    onBlur: () => commit('none', true),
    style: { fontFamily: font.current.family, fontWeight: font.current.weight, fontSize: font.current.size },
  };
  return (
    <div
      className={`rk-qe-inline rk-qe-inline--${kind}`}
      style={box ? { left: box.left, top: box.top, width: box.width, height: box.height } : { visibility: 'hidden' }}
    >
      {kind === 'lines' ? <textarea {...common} /> : <input type="text" inputMode={numeric ? 'decimal' : undefined} {...common} />}
      {kind === 'percent' && <span className="rk-qe-inline__unit">%</span>}
      {shownError && (
        <div id="qe-inline-error" className="rk-qe-inline__error" role="alert">
          {shownError}
        </div>
      )}
    </div>
  );
}
