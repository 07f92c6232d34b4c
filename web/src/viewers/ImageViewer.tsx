import { IxButton, IxMessageBar } from '../ui/kit';
import { iconFitToScreen, iconZoomIn, iconZoomOut } from '@siemens/ix-icons/icons';
import { useCallback, useEffect, useLayoutEffect, useRef, useState, type PointerEvent as ReactPointerEvent } from 'react';
import { useTranslation } from 'react-i18next';
import { imageMimeType } from './fileKind';
import { fitImageTransform, wheelZoomFactor, zoomImageAbout, type ImageTransform } from './imageView';
import type { ViewerReview } from './viewerReview';

export interface ImageViewerProps {
  data: Uint8Array;
  id: string;
  /** The file's name: its type, and the image's alternative text. */
  name: string;
  hint?: string;
  /** Pins and placing them arrive with the review tools; the image viewer does not draw them yet. */
  review?: ViewerReview;
}

const TOOLBAR_ZOOM_IN = 1.25;
const TOOLBAR_ZOOM_OUT = 0.8;

/** The canvas point of a pointer position (inside the canvas element's border). */
function canvasPoint(canvas: HTMLElement, clientX: number, clientY: number): [number, number] {
  const rect = canvas.getBoundingClientRect();
  return [clientX - rect.left - canvas.clientLeft, clientY - rect.top - canvas.clientTop];
}

/** A PNG or JPEG image with pan, zoom and fit. */
export function ImageViewer({ data, id, name, hint }: ImageViewerProps) {
  const { t } = useTranslation();
  const type = imageMimeType(name);
  const [url, setUrl] = useState<string | null>(null);
  const [view, setViewState] = useState<ImageTransform | null>(null);
  const [failed, setFailed] = useState(false);
  const canvasRef = useRef<HTMLDivElement>(null);
  const imageRef = useRef<HTMLImageElement>(null);
  const viewRef = useRef<ImageTransform | null>(null);
  const loaded = useRef(false);
  const moved = useRef(false);
  const press = useRef<{ x: number; y: number } | null>(null);

  const setView = useCallback((next: ImageTransform | null) => {
    viewRef.current = next;
    setViewState(next);
  }, []);

  // A new file starts over: not loaded, not moved, no failure.
  useLayoutEffect(() => {
    const made = URL.createObjectURL(new Blob([data as Uint8Array<ArrayBuffer>], { type }));
    loaded.current = false;
    moved.current = false;
    setFailed(false);
    setView(null);
    setUrl(made);
    return () => URL.revokeObjectURL(made);
  }, [data, type, setView]);

  const fit = useCallback(() => {
    const canvas = canvasRef.current;
    const image = imageRef.current;
    if (!canvas || !image || !loaded.current || !canvas.clientWidth || !canvas.clientHeight) return;
    if (!image.naturalWidth || !image.naturalHeight) return;
    setView(fitImageTransform([image.naturalWidth, image.naturalHeight], [canvas.clientWidth, canvas.clientHeight]));
    moved.current = false;
  }, [setView]);

  const zoom = useCallback(
    (px: number, py: number, factor: number) => {
      const current = viewRef.current;
      if (!current) return;
      setView(zoomImageAbout(current, px, py, factor));
      moved.current = true;
    },
    [setView],
  );

  const zoomAtCentre = (factor: number) => {
    const canvas = canvasRef.current;
    if (canvas) zoom(canvas.clientWidth / 2, canvas.clientHeight / 2, factor);
  };

  // The wheel listener is not passive so that the page does not scroll under the image.
  useEffect(() => {
    const canvas = canvasRef.current;
    if (!canvas) return;
    const onWheel = (event: WheelEvent) => {
      event.preventDefault();
      zoom(...canvasPoint(canvas, event.clientX, event.clientY), wheelZoomFactor(event.deltaY));
    };
    canvas.addEventListener('wheel', onWheel, { passive: false });
    return () => canvas.removeEventListener('wheel', onWheel);
  }, [zoom]);

  useEffect(() => {
    const canvas = canvasRef.current;
    if (!canvas || typeof ResizeObserver === 'undefined') return;
    const observer = new ResizeObserver(() => {
      if (!moved.current) fit();
    });
    observer.observe(canvas);
    return () => observer.disconnect();
  }, [fit]);

  const onLoad = () => {
    loaded.current = true;
    if (!moved.current) fit();
  };

  const onPointerDown = (event: ReactPointerEvent<HTMLDivElement>) => {
    if (event.button !== 0) return;
    event.currentTarget.setPointerCapture?.(event.pointerId);
    press.current = { x: event.clientX, y: event.clientY };
  };
  const onPointerMove = (event: ReactPointerEvent<HTMLDivElement>) => {
    const last = press.current;
    const current = viewRef.current;
    if (!last) return;
    press.current = { x: event.clientX, y: event.clientY };
    if (!current) return;
    setView({ ...current, x: current.x + event.clientX - last.x, y: current.y + event.clientY - last.y });
    moved.current = true;
  };
  const onPointerEnd = () => {
    press.current = null;
  };

  return (
    <div id={id} className="rk-viewer">
      <div className="rk-viewer__toolbar rk-toolbar">
        <IxButton id={`${id}-zoom-in`} variant="subtle-primary" icon={iconZoomIn} onClick={() => zoomAtCentre(TOOLBAR_ZOOM_IN)}>
          {t('viewer.zoomIn')}
        </IxButton>
        <IxButton id={`${id}-zoom-out`} variant="subtle-primary" icon={iconZoomOut} onClick={() => zoomAtCentre(TOOLBAR_ZOOM_OUT)}>
          {t('viewer.zoomOut')}
        </IxButton>
        <IxButton id={`${id}-fit`} variant="subtle-primary" icon={iconFitToScreen} onClick={fit}>
          {t('viewer.fit')}
        </IxButton>
        <span className="rk-viewer__hint">{hint ?? t('viewer.dragHint')}</span>
      </div>
      <div className="rk-viewer__body">
        <div
          ref={canvasRef}
          className="rk-viewer__canvas rk-image-view"
          onPointerDown={onPointerDown}
          onPointerMove={onPointerMove}
          onPointerUp={onPointerEnd}
          onPointerCancel={onPointerEnd}
        >
          {url && (
            <img
              ref={imageRef}
              src={url}
              alt={name}
              draggable={false}
              hidden={!view}
              style={view ? { transform: `translate(${view.x}px, ${view.y}px) scale(${view.scale})` } : undefined}
              onLoad={onLoad}
              onError={() => setFailed(true)}
            />
          )}
          {failed && (
            <div className="rk-viewer__overlay">
              <IxMessageBar type="alarm" persistent>
                {t('viewer.failed', { message: t('viewer.imageUnreadable') })}
              </IxMessageBar>
            </div>
          )}
        </div>
      </div>
    </div>
  );
}
