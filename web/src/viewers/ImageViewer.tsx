import { IxButton, IxMessageBar } from '../ui/kit';
import { iconFitToScreen, iconZoomIn, iconZoomOut } from '@siemens/ix-icons/icons';
import { useCallback, useEffect, useLayoutEffect, useRef, useState, type PointerEvent as ReactPointerEvent } from 'react';
import { useTranslation } from 'react-i18next';
import { fitImageView, imageTransformToView, viewToImageTransform, type DrawingFrame, type DrawingView, type Point2 } from './drawingView';
import { imageMimeType } from './fileKind';
import { wheelZoomFactor, zoomImageAbout, type ImageTransform } from './imageView';
import { drawPinMarker, isPinClick, PIN_CLICK_PX } from './pins';
import { PinsOverlay } from './PinsOverlay';
import { PinToolButton } from './PinToolButton';
import { canvasToPng, makeSnapshot, snapshotCanvas, SnapshotError } from './snapshot';
import type { ViewerReview } from './viewerReview';
import type { ViewSyncLink } from './viewSync';

export interface ImageViewerProps {
  data: Uint8Array;
  id: string;
  /** The file's name: its type, and the image's alternative text. */
  name: string;
  hint?: string;
  review?: ViewerReview;
  /** The coupling with a second viewer beside this one. */
  sync?: ViewSyncLink<DrawingView, DrawingFrame>;
}

const TOOLBAR_ZOOM_IN = 1.25;
const TOOLBAR_ZOOM_OUT = 0.8;

/** A primary-button press, from the press to its release. */
interface Press {
  x: number;
  y: number;
  alt: boolean;
  /** Whether the press has turned into panning (a pin candidate only does so once it moved far enough). */
  panning: boolean;
}

/** The canvas point of a pointer position (inside the canvas element's border). */
function canvasPoint(canvas: HTMLElement, clientX: number, clientY: number): [number, number] {
  const rect = canvas.getBoundingClientRect();
  return [clientX - rect.left - canvas.clientLeft, clientY - rect.top - canvas.clientTop];
}

const canvasSize = (canvas: HTMLElement | null): Point2 | null =>
  canvas && canvas.clientWidth > 0 && canvas.clientHeight > 0 ? [canvas.clientWidth, canvas.clientHeight] : null;

/** A PNG or JPEG image with pan, zoom and fit, review pins, snapshots and coupling with a second viewer. */
export function ImageViewer({ data, id, name, hint, review, sync }: ImageViewerProps) {
  const { t } = useTranslation();
  const type = imageMimeType(name);
  const [url, setUrl] = useState<string | null>(null);
  const [view, setViewState] = useState<ImageTransform | null>(null);
  const [failed, setFailed] = useState(false);
  const [pinTool, setPinTool] = useState(false);
  const canvasRef = useRef<HTMLDivElement>(null);
  const imageRef = useRef<HTMLImageElement>(null);
  const viewRef = useRef<ImageTransform | null>(null);
  const loaded = useRef(false);
  const moved = useRef(false);
  // A view from the other side that came while this canvas had no size yet.
  const held = useRef<DrawingView | null>(null);
  const press = useRef<Press | null>(null);
  const last = useRef<{ x: number; y: number } | null>(null);
  const onPin = review?.onPin;
  const syncRef = useRef(sync);
  useLayoutEffect(() => {
    syncRef.current = sync;
  }, [sync]);

  const setView = useCallback((next: ImageTransform | null) => {
    viewRef.current = next;
    setViewState(next);
  }, []);

  /** What this side shows and where; none before the image has loaded into a canvas with a size. */
  const ownFrame = useCallback((): DrawingFrame | null => {
    const image = imageRef.current;
    const size = canvasSize(canvasRef.current);
    if (!loaded.current || !image?.naturalWidth || !image.naturalHeight || !size) return null;
    return { bounds: { min: [0, 0], max: [image.naturalWidth, image.naturalHeight] }, canvas: size };
  }, []);

  const report = useCallback(
    (next: ImageTransform) => {
      const size = canvasSize(canvasRef.current);
      if (sync && size) sync.report(imageTransformToView(next, size));
    },
    [sync],
  );

  // A new file starts over: not loaded, not moved, no failure, nothing shown to the other side.
  useLayoutEffect(() => {
    const made = URL.createObjectURL(new Blob([data as Uint8Array<ArrayBuffer>], { type }));
    loaded.current = false;
    moved.current = false;
    held.current = null;
    setFailed(false);
    setView(null);
    setUrl(made);
    syncRef.current?.frame(null);
    return () => URL.revokeObjectURL(made);
  }, [data, type, setView]);

  const fit = useCallback(() => {
    const size = canvasSize(canvasRef.current);
    const frame = ownFrame();
    if (!size || !frame) return;
    const { box, joined } = sync ? sync.frame(frame) : { box: frame, joined: false };
    if (!box?.bounds) return;
    const fitted = fitImageView(box.bounds, box.canvas);
    setView(viewToImageTransform(fitted, size));
    moved.current = false;
    if (joined) sync?.report(fitted);
    else sync?.release();
  }, [ownFrame, setView, sync]);

  const applyHeld = useCallback(() => {
    const size = canvasSize(canvasRef.current);
    if (!held.current || !size) return;
    setView(viewToImageTransform(held.current, size));
    held.current = null;
  }, [setView]);

  // Views from the other side: applied without reporting back, and counted as moved.
  useEffect(() => {
    if (!sync) return;
    const detach = sync.attach(
      (received) => {
        moved.current = true;
        held.current = received;
        applyHeld();
      },
      () => {
        if (loaded.current && canvasSize(canvasRef.current)) return;
        held.current = null;
        moved.current = false;
      },
    );
    const frame = ownFrame();
    if (frame) sync.frame(frame);
    return detach;
  }, [sync, applyHeld, ownFrame]);

  const zoom = useCallback(
    (px: number, py: number, factor: number) => {
      const current = viewRef.current;
      if (!current) return;
      const next = zoomImageAbout(current, px, py, factor);
      setView(next);
      moved.current = true;
      report(next);
    },
    [setView, report],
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
    let frameRequest = 0;
    const observer = new ResizeObserver(() => {
      applyHeld();
      if (!sync) {
        if (!moved.current) fit();
        return;
      }
      // Both sides publish their new frames before either fits into the joint one.
      sync.frame(ownFrame());
      cancelAnimationFrame(frameRequest);
      if (!moved.current) frameRequest = requestAnimationFrame(() => !moved.current && fit());
    });
    observer.observe(canvas);
    return () => {
      observer.disconnect();
      cancelAnimationFrame(frameRequest);
    };
  }, [fit, sync, ownFrame, applyHeld]);

  const onLoad = () => {
    loaded.current = true;
    applyHeld();
    if (!moved.current) fit();
    else sync?.frame(ownFrame());
  };

  /** A PNG of the view as it is now, with a pin at the image point. */
  const snapshot = (point: Point2): Promise<Blob> =>
    makeSnapshot(async () => {
      const canvas = canvasRef.current;
      const image = imageRef.current;
      const current = viewRef.current;
      if (!canvas || !image || !current || !loaded.current) throw new SnapshotError('notShown');
      const ratio = Math.max(2, window.devicePixelRatio || 1);
      const context = snapshotCanvas(canvas.clientWidth * ratio, canvas.clientHeight * ratio, getComputedStyle(canvas).backgroundColor);
      context.setTransform(ratio * current.scale, 0, 0, ratio * current.scale, ratio * current.x, ratio * current.y);
      context.drawImage(image, 0, 0);
      context.setTransform(1, 0, 0, 1, 0, 0);
      drawPinMarker(context, ratio * (current.x + point[0] * current.scale), ratio * (current.y + point[1] * current.scale), ratio);
      return canvasToPng(context.canvas);
    });

  const onPointerDown = (event: ReactPointerEvent<HTMLDivElement>) => {
    if (event.button !== 0) return;
    event.currentTarget.setPointerCapture?.(event.pointerId);
    const candidate = !!onPin && (pinTool || event.altKey);
    press.current = { x: event.clientX, y: event.clientY, alt: event.altKey, panning: !candidate };
    last.current = { x: event.clientX, y: event.clientY };
  };
  const onPointerMove = (event: ReactPointerEvent<HTMLDivElement>) => {
    const pressed = press.current;
    const from = last.current;
    if (!pressed || !from) return;
    if (!pressed.panning) {
      if (Math.hypot(event.clientX - pressed.x, event.clientY - pressed.y) < PIN_CLICK_PX) return;
      pressed.panning = true;
    }
    last.current = { x: event.clientX, y: event.clientY };
    const current = viewRef.current;
    if (!current) return;
    const next = { ...current, x: current.x + event.clientX - from.x, y: current.y + event.clientY - from.y };
    setView(next);
    moved.current = true;
    report(next);
  };
  const onPointerUp = (event: ReactPointerEvent<HTMLDivElement>) => {
    const pressed = press.current;
    press.current = null;
    last.current = null;
    const canvas = canvasRef.current;
    const image = imageRef.current;
    const current = viewRef.current;
    if (!onPin || !pressed || pressed.panning || !canvas || !image || !current) return;
    if (!isPinClick(pressed, { x: event.clientX, y: event.clientY }, pinTool)) return;
    const [cx, cy] = canvasPoint(canvas, event.clientX, event.clientY);
    const point: [number, number] = [(cx - current.x) / current.scale, (cy - current.y) / current.scale];
    if (point[0] < 0 || point[0] > image.naturalWidth || point[1] < 0 || point[1] > image.naturalHeight) return;
    onPin(point, snapshot(point));
  };
  const onPointerCancel = () => {
    press.current = null;
    last.current = null;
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
        {onPin && <PinToolButton id={`${id}-pin`} on={pinTool} onToggle={setPinTool} />}
        <span className="rk-viewer__hint">{hint ?? t('viewer.dragHint')}</span>
      </div>
      <div className="rk-viewer__body">
        <div
          ref={canvasRef}
          className={`rk-viewer__canvas rk-image-view${onPin && pinTool ? ' rk-pin-mode' : ''}`}
          onPointerDown={onPointerDown}
          onPointerMove={onPointerMove}
          onPointerUp={onPointerUp}
          onPointerCancel={onPointerCancel}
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
          {view && review?.pins && review.pins.length > 0 && (
            <PinsOverlay pins={review.pins} place={([px, py]) => [view.x + px * view.scale, view.y + py * view.scale]} />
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
