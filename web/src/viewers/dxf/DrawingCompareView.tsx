import { IxToggle } from '../../ui/kit';
import { useMemo } from 'react';
import { useTranslation } from 'react-i18next';
import { type DrawingFrame, type DrawingView, joinFrames } from '../drawingView';
import { fileKindOf, lastSegment } from '../fileKind';
import { ImageViewer } from '../ImageViewer';
import { ViewerFrame } from '../ViewerFrame';
import { DXF_DIFF_PALETTES, type DxfFlatDiff, diffFlatDxf } from './dxfCompare';
import { DxfDrawingViewer } from './DxfDrawingViewer';
import { isLightTheme, useThemeKey } from '../themeKey';
import { useViewSync } from '../useViewSync';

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

/** Two drawings side by side; two flat patterns with their removed and added entities marked. */
export function DrawingCompareView({ kind, left, right, id, hint }: DrawingCompareViewProps) {
  const { t } = useTranslation();
  const light = isLightTheme(useThemeKey());
  const drawings = useViewSync<DrawingView, DrawingFrame>(joinFrames);
  const images = useViewSync<DrawingView, DrawingFrame>(joinFrames);
  // Keyed on the bytes, not on the sides: a page may give new side objects on every render, and
  // a new diff would make both viewers build their drawings again (a new context and worker).
  const leftData = left?.data;
  const rightData = right?.data;
  const diff = useMemo<DxfFlatDiff | null>(
    () => (kind === 'flat' && leftData && rightData ? diffFlatDxf(leftData, rightData, DXF_DIFF_PALETTES[light ? 'light' : 'dark']) : null),
    [kind, leftData, rightData, light],
  );
  if (!left && !right) return null;

  const showsImage = (file: DrawingSide) => kind === 'drawing' && fileKindOf(file.name) === 'image';
  const sides = (['left', 'right'] as const).flatMap((side) => {
    const file = side === 'left' ? left : right;
    return file ? [{ side, file }] : [];
  });
  // Two sides follow each other only when they show the same kind of content.
  const coupling = left && right && showsImage(left) === showsImage(right) ? (showsImage(left) ? images : drawings) : null;
  return (
    <div id={id} className="rk-sbs">
      {(coupling || diff?.linesUnchanged) && (
        <div className="rk-sbs__bar">
          {coupling && (
            <IxToggle
              id={`${id}-sync`}
              checked={coupling.on}
              textOn={t('compare.syncViews')}
              textOff={t('compare.syncViews')}
              onCheckedChange={(event) => coupling.setOn(!!event.detail)}
            />
          )}
          {diff?.linesUnchanged && <span className="rk-sbs__note">{t('compare.linesUnchanged')}</span>}
        </div>
      )}
      <div className={sides.length === 1 ? 'rk-sbs__sides rk-sbs__sides--one' : 'rk-sbs__sides'}>
        {sides.map(({ side, file }) => {
          const sideId = `${id}-${side}`;
          const shown = diff ? diff[side] : null;
          return (
            <section key={side} data-side={side} data-changed-count={shown?.changed} className={`rk-sbs__side rk-sbs__side--${side}`}>
              <h3 className="rk-sbs__label">{file.label}</h3>
              <ViewerFrame id={sideId} resetOn={file.data}>
                {showsImage(file) ? (
                  <ImageViewer data={file.data} id={sideId} name={lastSegment(file.name)} hint={hint} sync={coupling?.[side]} />
                ) : (
                  <DxfDrawingViewer data={shown?.data ?? file.data} id={sideId} hint={hint} sync={coupling?.[side]} marked={diff !== null} />
                )}
              </ViewerFrame>
            </section>
          );
        })}
      </div>
    </div>
  );
}
