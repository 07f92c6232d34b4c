import { useMemo } from 'react';
import { useTranslation } from 'react-i18next';
import { fileKindOf, lastSegment } from '../fileKind';
import { ImageViewer } from '../ImageViewer';
import { ViewerFrame } from '../ViewerFrame';
import { DXF_DIFF_PALETTES, type DxfFlatDiff, diffFlatDxf } from './dxfCompare';
import { DxfDrawingViewer } from './DxfDrawingViewer';
import { isLightTheme, useThemeKey } from '../themeKey';

export interface DrawingSide {
  data: Uint8Array;
  name: string;
  label: string;
}

export interface DrawingCompareViewProps {
  /** `flat`: two flat patterns, compared entity by entity and recoloured. */
  kind: 'drawing' | 'flat';
  left?: DrawingSide;
  right?: DrawingSide;
  id: string;
  hint?: string;
}

// The scheme the page applied; the colours of a compare follow it.

/** Two drawings side by side; two flat patterns with their removed and added entities marked. */
export function DrawingCompareView({ kind, left, right, id, hint }: DrawingCompareViewProps) {
  const { t } = useTranslation();
  const light = isLightTheme(useThemeKey());
  const diff = useMemo<DxfFlatDiff | null>(
    () => (kind === 'flat' && left && right ? diffFlatDxf(left.data, right.data, DXF_DIFF_PALETTES[light ? 'light' : 'dark']) : null),
    [kind, left, right, light],
  );
  if (!left && !right) return null;

  const sides = (['left', 'right'] as const).flatMap((side) => {
    const file = side === 'left' ? left : right;
    return file ? [{ side, file }] : [];
  });
  return (
    <div id={id} className="rk-drawing-compare">
      {diff?.linesUnchanged && (
        <div className="rk-drawing-compare__bar">
          <span>{t('compare.linesUnchanged')}</span>
        </div>
      )}
      <div className="rk-drawing-compare__sides">
        {sides.map(({ side, file }) => {
          const sideId = `${id}-${side}`;
          const shown = diff ? diff[side] : null;
          return (
            <section key={side} data-side={side} data-changed-count={shown?.changed} className="rk-drawing-compare__side">
              <h3>{file.label}</h3>
              <ViewerFrame id={sideId} resetOn={file.data}>
                {kind === 'drawing' && fileKindOf(file.name) === 'image' ? (
                  <ImageViewer data={file.data} id={sideId} name={lastSegment(file.name)} hint={hint} />
                ) : (
                  <DxfDrawingViewer data={shown?.data ?? file.data} id={sideId} hint={hint} marked={diff !== null} />
                )}
              </ViewerFrame>
            </section>
          );
        })}
      </div>
    </div>
  );
}
