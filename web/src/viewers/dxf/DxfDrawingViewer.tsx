import { IxButton, IxMessageBar } from '../../ui/kit';
import { iconFitToScreen, iconLayers } from '@siemens/ix-icons/icons';
import type { LayerInfo } from 'dxf-viewer';
import { useEffect, useReducer, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { PinsOverlay } from '../PinsOverlay';
import { PinToolButton } from '../PinToolButton';
import { ReadingProgress } from '../ReadingProgress';
import type { DrawingRefusal } from '../../../web-workers/drawingRefusal';
import { DXF_WORK_LIMIT_MS } from './drawingLimits';
import type { HeavyViewerProps } from '../viewerReview';
import { type DrawingLink, DxfView } from './dxfView';

export interface DxfDrawingViewerProps extends HeavyViewerProps {
  /** The coupling with a second drawing beside this one. */
  sync?: DrawingLink;
  /** The drawing is a recoloured compare: its layers' own colours mean nothing, so none are shown. */
  marked?: boolean;
}

/** While loading, `since` is when the worker took the drawing up (null while it waits its turn). */
type Status =
  | { kind: 'loading'; since: number | null; limitMs: number }
  | { kind: 'failed'; refusal: DrawingRefusal }
  | { kind: 'ready'; layers: LayerInfo[] };

const LOADING: Status = { kind: 'loading', since: null, limitMs: DXF_WORK_LIMIT_MS };

const swatchColour = (colour: number) => `#${colour.toString(16).padStart(6, '0')}`;

/** A DXF drawing drawn with WebGL: pan, zoom, fit, layers that can be switched off, review pins and coupling with a second drawing. */
export function DxfDrawingViewer({ data, id, hint, review, sync, marked = false }: DxfDrawingViewerProps) {
  const { t } = useTranslation();
  const rootRef = useRef<HTMLDivElement>(null);
  const canvasRef = useRef<HTMLDivElement>(null);
  const viewRef = useRef<DxfView | null>(null);
  const [status, setStatus] = useState<Status>(LOADING);
  const [hidden, setHidden] = useState<ReadonlySet<string>>(new Set());
  const [layersOpen, setLayersOpen] = useState(false);
  const [pinTool, setPinTool] = useState(false);
  // Pins follow the drawing: every change of the view places them again.
  const [, viewChanged] = useReducer((count: number) => count + 1, 0);
  const onPin = review?.onPin;

  useEffect(() => {
    // Before the view: the worker may take the drawing up at once.
    setStatus(LOADING);
    setHidden(new Set());
    let live = true;
    const loading = (since: number, limitMs: number) => live && setStatus((before) => (before.kind === 'loading' ? { kind: 'loading', since, limitMs } : before));
    const view = new DxfView(canvasRef.current!, rootRef.current!, data, viewChanged, {
      onStart: loading,
      onLimit: (limitMs) => live && setStatus((before) => (before.kind === 'loading' ? { ...before, limitMs } : before)),
    });
    viewRef.current = view;
    void view.loaded.then((result) => {
      if (live) setStatus(result.ok ? { kind: 'ready', layers: result.layers } : { kind: 'failed', refusal: result.refusal });
    });
    return () => {
      live = false;
      viewRef.current = null;
      view.close();
    };
  }, [data]);

  useEffect(() => {
    if (sync) return viewRef.current?.couple(sync);
  }, [sync, data]);

  useEffect(() => {
    const view = viewRef.current;
    if (!view) return;
    view.onPin = onPin;
    view.pinTool = pinTool;
  }, [onPin, pinTool, data]);

  const showLayer = (name: string, show: boolean) => {
    viewRef.current?.showLayer(name, show);
    setHidden((before) => {
      const after = new Set(before);
      if (show) after.delete(name);
      else after.add(name);
      return after;
    });
  };

  const layers = status.kind === 'ready' ? status.layers : [];
  return (
    <div id={id} ref={rootRef} className="rk-viewer">
      <div className="rk-viewer__toolbar rk-toolbar">
        <IxButton
          id={`${id}-fit`}
          variant="subtle-primary"
          icon={iconFitToScreen}
          onClick={() => viewRef.current?.fitByUser()}
        >
          {t('viewer.fit')}
        </IxButton>
        {onPin && <PinToolButton id={`${id}-pin`} on={pinTool} onToggle={setPinTool} />}
        {layers.length > 0 && (
          <IxButton
            id={`${id}-layers`}
            variant="subtle-primary"
            icon={iconLayers}
            aria-expanded={layersOpen}
            onClick={() => setLayersOpen((open) => !open)}
          >
            {t('viewer.layers', { count: layers.length })}
          </IxButton>
        )}
        <span className="rk-viewer__hint">{hint ?? t('viewer.dxfHint')}</span>
      </div>
      <div className="rk-viewer__body rk-dxf">
        <div ref={canvasRef} className={`rk-viewer__canvas rk-dxf__canvas${onPin && pinTool ? ' rk-pin-mode' : ''}`}>
          {status.kind === 'ready' && review?.pins && review.pins.length > 0 && (
            <PinsOverlay pins={review.pins} place={(point) => viewRef.current?.project(point)} />
          )}
        </div>
        {status.kind === 'loading' && (
          <ReadingProgress id={id} text={t('viewer.loadingDxf')} since={status.since} limitMs={status.limitMs} onStop={() => viewRef.current?.stop()} />
        )}
        {status.kind === 'failed' && (
          <div className="rk-viewer__overlay">
            <IxMessageBar type="alarm" persistent>
              {t('viewer.failed', { message: t(`viewer.dxf.${status.refusal.reason}`, status.refusal) })}
            </IxMessageBar>
          </div>
        )}
        {layersOpen && layers.length > 0 && (
          <ul className="rk-viewer__layers rk-dxf__layers" aria-label={t('viewer.layersTitle')}>
            {layers.map((layer) => (
              <li key={layer.name}>
                <label>
                  {!marked && <span className="rk-viewer__swatch" style={{ background: swatchColour(layer.color) }} />}
                  <input
                    type="checkbox"
                    data-layer={layer.name}
                    checked={!hidden.has(layer.name)}
                    onChange={(event) => showLayer(layer.name, event.currentTarget.checked)}
                  />
                  {layer.displayName}
                </label>
              </li>
            ))}
          </ul>
        )}
      </div>
    </div>
  );
}
