import { useLayoutEffect, useRef, useState, type KeyboardEvent } from 'react';
import { useTranslation } from 'react-i18next';
import { CONFIDENCES, LEVELS, type FieldKind } from '../fields';
import { deskSize, placeBeside, toLayer } from './layer';
import type { CommitKey } from './session';
import { composing, TextEditor } from './TextEditor';

export interface ChoiceEditorProps {
  anchor: Element;
  layer: HTMLElement;
  kind: FieldKind;
  value: unknown;
  options: readonly string[];
  error: string | null;
  onCommit: (value: unknown, key: CommitKey, left: boolean) => void;
  onCancel: (key: CommitKey) => void;
  /** Told when a grade is typed after choosing Other. */
  onTyped?: () => void;
}

interface Choice {
  value: string;
  label: string;
  other?: boolean;
}

const keepFocus = (event: { preventDefault: () => void }) => event.preventDefault();

/** A list to choose a level, a confidence or a grade from; Other lets a grade be typed. */
export function ChoiceEditor({ anchor, layer, kind, value, options, error, onCommit, onCancel, onTyped }: ChoiceEditorProps) {
  const { t } = useTranslation();
  const choices: Choice[] =
    kind === 'level'
      ? LEVELS.map((level) => ({ value: level, label: t(`quoteEditor.levels.${level}`) }))
      : kind === 'confidence'
        ? CONFIDENCES.map((confidence) => ({ value: confidence, label: t(`quoteEditor.confidence.${confidence}`) }))
        : [...options.map((grade) => ({ value: grade, label: grade })), { value: '', label: t('quoteEditor.other'), other: true }];
  const current = choices.findIndex((choice) => !choice.other && choice.value === value);
  const [active, setActive] = useState(current);
  const [typing, setTyping] = useState(false);
  const moved = useRef(false);
  const leaving = useRef(false);
  const boxRef = useRef<HTMLDivElement>(null);
  const listRef = useRef<HTMLUListElement>(null);
  const [place, setPlace] = useState<{ left: number; top: number; minWidth: number } | null>(null);

  useLayoutEffect(() => {
    if (typing) return;
    const box = boxRef.current;
    if (!box) return;
    const placeIt = () => {
      const target = toLayer(anchor.getBoundingClientRect(), layer);
      const spot = placeBeside(target, { width: Math.max(box.offsetWidth, target.width + 8), height: box.offsetHeight }, deskSize(layer));
      setPlace({ ...spot, minWidth: target.width + 8 });
    };
    placeIt();
    const observer = new ResizeObserver(placeIt);
    if (layer.parentElement) observer.observe(layer.parentElement);
    return () => observer.disconnect();
  }, [anchor, layer, typing]);

  // Focused once placed: until then the list is hidden, and a hidden element takes no focus.
  const placed = place !== null;
  useLayoutEffect(() => {
    if (!typing && placed) boxRef.current?.focus({ preventScroll: true });
  }, [typing, placed]);

  // The highlighted choice stays in view within the list; the page itself never scrolls for it.
  useLayoutEffect(() => {
    const list = listRef.current;
    const item = active < 0 ? null : (list?.children[active] as HTMLElement | undefined);
    if (!list || !item) return;
    if (item.offsetTop < list.scrollTop) list.scrollTop = item.offsetTop;
    else if (item.offsetTop + item.offsetHeight > list.scrollTop + list.clientHeight) list.scrollTop = item.offsetTop + item.offsetHeight - list.clientHeight;
  }, [active]);

  if (typing) {
    return (
      <TextEditor
        anchor={anchor}
        layer={layer}
        kind="text"
        value=""
        error={error}
        placeholder={t('quoteEditor.otherGrade')}
        typed
        onCommit={onCommit}
        onCancel={onCancel}
        onTyped={onTyped}
      />
    );
  }

  const choose = (index: number, key: CommitKey) => {
    const choice = choices[index];
    if (!choice) return;
    if (choice.other) {
      // The list goes away with the focus on it; that is no leaving.
      leaving.current = true;
      setTyping(true);
    }
    else onCommit(choice.value, key, false);
  };

  const move = (to: number) => {
    moved.current = true;
    setActive(Math.max(0, Math.min(choices.length - 1, to)));
  };

  const keyDown = (event: KeyboardEvent) => {
    if (composing(event)) return;
    switch (event.key) {
      case 'ArrowDown':
        event.preventDefault();
        move(active < 0 ? 0 : active + 1);
        break;
      case 'ArrowUp':
        event.preventDefault();
        move(active < 0 ? choices.length - 1 : active - 1);
        break;
      case 'Home':
        event.preventDefault();
        move(0);
        break;
      case 'End':
        event.preventDefault();
        move(choices.length - 1);
        break;
      case 'Escape':
        event.preventDefault();
        onCancel('none');
        break;
      case 'Tab': {
        event.preventDefault();
        const key = event.shiftKey ? 'shift-tab' : 'tab';
        if (!moved.current || active < 0) onCancel(key);
        else choose(active, key);
        break;
      }
      case 'Enter':
      case ' ':
        event.preventDefault();
        if (active >= 0) choose(active, 'none');
        break;
      default:
        break;
    }
  };

  return (
    <div
      ref={boxRef}
      id="qe-inline"
      className="rk-qe-choices"
      tabIndex={0}
      role="listbox"
      aria-label={t('quoteEditor.choose')}
      aria-activedescendant={active >= 0 ? `qe-inline-option-${active}` : undefined}
      style={place ? { left: place.left, top: place.top, minWidth: place.minWidth } : { left: 0, top: 0, visibility: 'hidden' }}
      onKeyDown={keyDown}
      onBlur={() => {
        if (!leaving.current) onCancel('none');
      }}
      onMouseDown={keepFocus}
    >
      <ul ref={listRef} className="rk-qe-choices__list">
        {choices.map((choice, index) => (
          <li
            key={choice.other ? '\u0000other' : choice.value}
            id={`qe-inline-option-${index}`}
            role="option"
            aria-selected={index === current}
            className={[
              'rk-qe-choice',
              index === active && 'rk-qe-choice--active',
              index === current && 'rk-qe-choice--current',
              choice.other && 'rk-qe-choice--other',
            ]
              .filter(Boolean)
              .join(' ')}
            onClick={() => choose(index, 'none')}
          >
            {choice.label}
          </li>
        ))}
      </ul>
      {error && (
        <div id="qe-inline-error" className="rk-qe-inline__error" role="alert">
          {error}
        </div>
      )}
    </div>
  );
}
