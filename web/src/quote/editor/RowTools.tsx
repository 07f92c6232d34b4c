import { useEffect, useLayoutEffect, useRef, useState } from 'react';
import { createPortal } from 'react-dom';
import { useTranslation } from 'react-i18next';
import type { RowOffer } from './editorModel';
import { toLayer } from './layer';

export type RowAction = 'insert' | 'remove';

/** The row the tools stand beside, its row paths and what they offer. */
export interface RowAt {
  el: Element;
  row: string[];
  offer: RowOffer;
}

export interface RowToolsProps {
  layer: HTMLElement;
  at: RowAt;
  open: boolean;
  onToggle: () => void;
  onClose: () => void;
  onAct: (action: RowAction) => void;
}

const keepFocus = (event: { preventDefault: () => void }) => event.preventDefault();

/** The handle beside a row and its menu: insert a row below, remove the row. */
export function RowTools({ layer, at, open, onToggle, onClose, onAct }: RowToolsProps) {
  const { t } = useTranslation();
  const boxRef = useRef<HTMLDivElement>(null);
  const menuRef = useRef<HTMLDivElement>(null);
  const [place, setPlace] = useState<{ left: number; top: number } | null>(null);

  useLayoutEffect(() => {
    const row = toLayer(at.el.getBoundingClientRect(), layer);
    const sheet = at.el.closest('.pq');
    const left = sheet ? toLayer(sheet.getBoundingClientRect(), layer).left : row.left - 32;
    setPlace({ left: left + 6, top: row.top + Math.min(row.height, 22) / 2 - 9 });
  }, [at, layer]);

  useEffect(() => {
    if (!open) return;
    menuRef.current?.scrollIntoView({ block: 'nearest', inline: 'nearest' });
    const root = layer.getRootNode() as ShadowRoot;
    const key = (event: KeyboardEvent) => {
      if (event.key === 'Escape' && !event.isComposing && event.keyCode !== 229) onClose();
    };
    const press = (event: Event) => {
      const path = event.composedPath();
      if (boxRef.current && !path.includes(boxRef.current)) onClose();
    };
    root.ownerDocument.addEventListener('keydown', key, true);
    root.ownerDocument.addEventListener('pointerdown', press, true);
    return () => {
      root.ownerDocument.removeEventListener('keydown', key, true);
      root.ownerDocument.removeEventListener('pointerdown', press, true);
    };
  }, [open, layer, onClose]);

  if (!place) return null;
  const label = t('quoteEditor.rowTools');
  return createPortal(
    <div ref={boxRef} className="rk-qe-rowtools" style={{ left: place.left, top: place.top }} onMouseDown={keepFocus}>
      <button
        type="button"
        id="qe-row-tools"
        className="rk-qe-rowtools__handle"
        aria-label={label}
        // Its tip would lie over the menu it opened, on the first of its items.
        title={open ? undefined : label}
        aria-haspopup="menu"
        aria-expanded={open}
        onClick={onToggle}
      >
        ⋯
      </button>
      {open && (
        <div ref={menuRef} className="rk-qe-rowtools__menu" role="menu">
          {at.offer.insert && (
            <button type="button" id="qe-row-insert" role="menuitem" onClick={() => onAct('insert')}>
              {t('quoteEditor.insertBelow')}
            </button>
          )}
          <button
            type="button"
            id="qe-row-remove"
            role="menuitem"
            className="rk-qe-rowtools__remove"
            disabled={!at.offer.remove}
            title={at.offer.remove ? undefined : t('quoteEditor.lastItem')}
            onClick={() => onAct('remove')}
          >
            {t('quoteEditor.remove')}
          </button>
        </div>
      )}
    </div>,
    layer,
  );
}
