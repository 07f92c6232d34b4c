import type { ReactNode } from 'react';

export type CaptionGlyph = 'minimize' | 'maximize' | 'restore' | 'close';

/** The caption buttons' 10 × 10 stroke drawings. */
export const CAPTION_GLYPHS: Record<CaptionGlyph, ReactNode> = {
  minimize: <path d="M0 5.5h10" />,
  maximize: <rect x="0.5" y="0.5" width="9" height="9" />,
  restore: (
    <>
      <rect x="0.5" y="2.5" width="7" height="7" />
      <path d="M2.5 2.5v-2h7v7h-2" />
    </>
  ),
  close: <path d="M0.5 0.5l9 9M9.5 0.5l-9 9" />,
};

export interface CaptionButtonProps {
  id: string;
  glyph: CaptionGlyph;
  /** Also the tooltip. */
  label: string;
  onClick: () => void;
  /** Marks the close button. */
  danger?: boolean;
}

/** One of the window's own caption buttons. */
export function CaptionButton({ id, glyph, label, onClick, danger = false }: CaptionButtonProps) {
  return (
    <button
      id={id}
      type="button"
      className={danger ? 'rk-caption-btn rk-caption-btn--close' : 'rk-caption-btn'}
      aria-label={label}
      title={label}
      onClick={onClick}
    >
      <svg width="10" height="10" viewBox="0 0 10 10" fill="none" stroke="currentColor" strokeWidth="1" aria-hidden="true">
        {CAPTION_GLYPHS[glyph]}
      </svg>
    </button>
  );
}
