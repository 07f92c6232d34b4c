import { IxButton, IxMessageBar, IxSpinner } from '../../ui/kit';
import { iconFitToScreen, iconLayers } from '@siemens/ix-icons/icons';
import type { LayerInfo } from 'dxf-viewer';
import { useCallback, useEffect, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import type { HeavyViewerProps } from '../viewerReview';
import { type DxfSession, elementSize, openDxf } from './dxfSession';

export interface DxfDrawingViewerProps extends HeavyViewerProps {
  /** The drawing is a recoloured compare: its layers' own colours mean nothing, so none are shown. */
  marked?: boolean;
}

type Status = { kind: 'loading' } | { kind: 'failed'; message: string } | { kind: 'ready'; layers: LayerInfo[] };

const swatchColour = (colour: number) => `#${colour.toString(16).padStart(6, '0')}`;

/** A DXF drawing drawn with WebGL: pan, zoom, fit and layers that can be switched off. */
export function DxfDrawingViewer({ data, id, hint, marked = false }: DxfDrawingViewerProps) {
  const { t } = useTranslation();
  const canvasRef = useRef<HTMLDivElement>(null);
  const session = useRef<DxfSession | null>(null);
  const moved = useRef(false);
  const [status, setStatus] = useState<Status>({ kind: 'loading' });
  const [hidden, setHidden] = useState<ReadonlySet<string>>(new Set());
  const [layersOpen, setLayersOpen] = useState(false);

  const fit = useCallback(() => {
    const viewer = session.current?.viewer;
    const bounds = viewer?.GetBounds();
    const origin = viewer?.GetOrigin();
    if (!viewer || !bounds || !origin) return;
    viewer.FitView(bounds.minX - origin.x, bounds.maxX - origin.x, bounds.minY - origin.y, bounds.maxY - origin.y);
  }, []);

  useEffect(() => {
    const container = canvasRef.current;
    if (!container) return;
    const current = openDxf(container, data);
    session.current = current;
    moved.current = false;
    setStatus({ kind: 'loading' });
    setHidden(new Set());
    let loaded = false;
    let live = true;
    void current.loaded.then((result) => {
      if (!live) return;
      loaded = result.ok;
      setStatus(result.ok ? { kind: 'ready', layers: result.layers } : { kind: 'failed', message: result.message });
    });

    const observer = new ResizeObserver(() => {
      if (container.clientWidth < 1 || container.clientHeight < 1) return;
      current.viewer.SetSize(...elementSize(container));
      if (loaded && !moved.current) fit();
    });
    observer.observe(container);
    const markMoved = () => {
      moved.current = true;
    };
    container.addEventListener('pointerdown', markMoved);
    container.addEventListener('wheel', markMoved, { passive: true });
    return () => {
      live = false;
      container.removeEventListener('pointerdown', markMoved);
      container.removeEventListener('wheel', markMoved);
      observer.disconnect();
      session.current = null;
      current.close();
    };
  }, [data, fit]);

  const showLayer = (name: string, show: boolean) => {
    session.current?.viewer.ShowLayer(name, show);
    setHidden((before) => {
      const after = new Set(before);
      if (show) after.delete(name);
      else after.add(name);
      return after;
    });
  };

  const layers = status.kind === 'ready' ? status.layers : [];
  return (
    <div id={id} className="rk-viewer">
      <div className="rk-viewer__toolbar rk-toolbar">
        <IxButton
          id={`${id}-fit`}
          variant="subtle-primary"
          icon={iconFitToScreen}
          onClick={() => {
            moved.current = false;
            fit();
          }}
        >
          {t('viewer.fit')}
        </IxButton>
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
        <div ref={canvasRef} className="rk-viewer__canvas rk-dxf__canvas" />
        {status.kind === 'loading' && (
          <div className="rk-viewer__overlay">
            <IxSpinner size="small" />
            <span>{t('viewer.loadingDxf')}</span>
          </div>
        )}
        {status.kind === 'failed' && (
          <div className="rk-viewer__overlay">
            <IxMessageBar type="alarm" persistent>
              {t('viewer.failed', { message: status.message })}
            </IxMessageBar>
          </div>
        )}
        {layersOpen && layers.length > 0 && (
          <ul className="rk-viewer__layers rk-dxf__layers" aria-label={t('viewer.layersTitle')}>
            {layers.map((layer) => (
              <li key={layer.name}>
                <label>
                  {!marked && <span className="rk-dxf__swatch" style={{ background: swatchColour(layer.color) }} />}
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
