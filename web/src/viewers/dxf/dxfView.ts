// One drawing on screen: fitting it, the moved mark, the coupling with a second drawing, pin
// clicks, pin placement and snapshots, over the library's viewer that `openDxf` sets up.
import { Vector3 } from 'three';
import { cameraToDrawingView, drawingViewToCamera, fitDrawingView, type DrawingFrame, type DrawingView, type Point2 } from '../drawingView';
import { drawPinMarker, isPinClick, PIN_CLICK_PX, type PointerMark } from '../pins';
import { canvasToPng, makeSnapshot, snapshotCanvas, SnapshotError } from '../snapshot';
import type { ViewSyncLink } from '../viewSync';
import type { LoadWatch } from './drawingWorker';
import { type DxfLoad, type DxfSession, elementSize, openDxf } from './dxfSession';

export type DrawingLink = ViewSyncLink<DrawingView, DrawingFrame>;

export type PinHandler = (point: [number, number], snapshot: Promise<Blob>) => void;

/** A primary-button press that may place a pin; `travelled` once it moved far enough to be a pan. */
interface PinPress extends PointerMark {
  travelled: boolean;
}

export class DxfView {
  private readonly session: DxfSession;
  /** The load's outcome; the view is ready once it resolved with `ok`. */
  readonly loaded: Promise<DxfLoad>;
  private ready = false;
  private closed = false;
  /** The user moved the view (or the other side did): resizes no longer refit it. */
  private moved = false;
  /** A view from the other side that came before the drawing. */
  private held: DrawingView | null = null;
  private link: DrawingLink | null = null;
  /** Set while the viewer changes its own view: such a change is not the user's. */
  private own = false;
  /** Set while the viewer makes a change the other side must not follow. */
  private quiet = false;
  private press: PinPress | null = null;
  private frameRequest = 0;
  private readonly observer: ResizeObserver;
  /** Whether the pin tool is on, and who gets the pins; no handler, no pins. */
  pinTool = false;
  onPin: PinHandler | undefined;

  /**
   * `host` is the canvas element the library draws into; `root` carries the view for tests and
   * tools; `onView` hears of every view change, `watch` of the reading's start and limit.
   */
  constructor(
    private readonly host: HTMLElement,
    private readonly root: HTMLElement,
    data: Uint8Array,
    private readonly onView: () => void,
    watch: LoadWatch = {},
  ) {
    this.session = openDxf(host, data, watch);
    const { viewer } = this.session;
    // The pins layer and the overlays are the host's other children; they stay above the drawing.
    const canvas = viewer.GetCanvas();
    if (canvas) host.prepend(canvas);
    if (viewer.HasRenderer()) {
      viewer.Subscribe('viewChanged', this.viewChanged);
      viewer.Subscribe('pointerup', this.pointerUp);
    }
    host.addEventListener('pointerdown', this.pointerDown);
    // A press is followed where the library's controls follow it: anywhere on the page.
    host.ownerDocument.addEventListener('pointermove', this.pointerMove);
    host.ownerDocument.addEventListener('pointerup', this.pointerEnd);
    host.ownerDocument.addEventListener('pointercancel', this.pointerEnd);
    this.observer = new ResizeObserver(() => this.resize());
    this.observer.observe(host);
    this.loaded = this.session.loaded.then((result) => {
      if (result.ok && !this.closed) this.showLoaded();
      return result;
    });
  }

  /** The user's Stop: the reading ends with the refusal `stopped`. */
  stop(): void {
    this.session.stop();
  }

  showLayer(name: string, show: boolean): void {
    this.session.viewer.ShowLayer(name, show);
  }

  /** The Fit button: the whole drawing (or the joint frame), and resizes refit it again. */
  fitByUser(): void {
    this.moved = false;
    this.fit();
  }

  /** Couples the view with another drawing's; the returned function uncouples it. */
  couple(link: DrawingLink): () => void {
    this.link = link;
    const detach = link.attach(
      (view) => this.receive(view),
      () => {
        if (this.ready) return;
        this.held = null;
        this.moved = false;
      },
    );
    const frame = this.frame();
    if (frame) link.frame(frame);
    return () => {
      detach();
      cancelAnimationFrame(this.frameRequest);
      if (this.link === link) this.link = null;
    };
  }

  /** Where a drawing point is in the host's pixels; nothing before the drawing is shown. */
  project(point: readonly [number, number]): Point2 | null {
    const { viewer } = this.session;
    const origin = viewer.GetOrigin();
    if (!this.ready || !origin) return null;
    const at = new Vector3(point[0] - origin.x, point[1] - origin.y, 0).project(viewer.GetCamera());
    return [((at.x + 1) / 2) * this.host.clientWidth, ((1 - at.y) / 2) * this.host.clientHeight];
  }

  /** A PNG of the drawing as shown now, at the canvas's own pixel ratio, with a pin at the drawing point. */
  snapshot(point: readonly [number, number]): Promise<Blob> {
    return makeSnapshot(async () => {
      const { viewer } = this.session;
      const canvas = viewer.GetCanvas();
      const at = this.project(point);
      if (!canvas || !at || !viewer.HasRenderer()) throw new SnapshotError('notShown');
      // Drawn and copied in one go: the drawing buffer is not kept once the page composites.
      viewer.Render();
      const context = snapshotCanvas(canvas.width, canvas.height, getComputedStyle(this.host).backgroundColor);
      context.drawImage(canvas, 0, 0);
      const ratio = canvas.width / Math.max(1, this.host.clientWidth);
      drawPinMarker(context, at[0] * ratio, at[1] * ratio, ratio);
      return canvasToPng(context.canvas);
    });
  }

  close(): void {
    const { viewer } = this.session;
    cancelAnimationFrame(this.frameRequest);
    if (viewer.HasRenderer()) {
      viewer.Unsubscribe('viewChanged', this.viewChanged);
      viewer.Unsubscribe('pointerup', this.pointerUp);
    }
    this.host.removeEventListener('pointerdown', this.pointerDown);
    this.host.ownerDocument.removeEventListener('pointermove', this.pointerMove);
    this.host.ownerDocument.removeEventListener('pointerup', this.pointerEnd);
    this.host.ownerDocument.removeEventListener('pointercancel', this.pointerEnd);
    this.observer.disconnect();
    this.ready = false;
    this.closed = true;
    this.session.close();
  }

  /** What this side shows and where: the drawing's bounds in drawing units, the canvas in pixels. */
  private frame(): DrawingFrame | null {
    const bounds = this.session.viewer.GetBounds();
    if (!this.ready || !bounds) return null;
    return { bounds: { min: [bounds.minX, bounds.minY], max: [bounds.maxX, bounds.maxY] }, canvas: elementSize(this.host) };
  }

  private showLoaded(): void {
    this.ready = true;
    const published = this.link?.frame(this.frame());
    const held = this.held;
    this.held = null;
    if (held) this.apply(held);
    else if (published?.joined) this.fit();
    else this.link?.release();
    this.onView();
  }

  /** Without a coupling, the library's own fit; with one, the (possibly joint) frame at one scale on both sides. */
  private fit(): void {
    const { viewer } = this.session;
    const bounds = viewer.GetBounds();
    const origin = viewer.GetOrigin();
    if (!this.ready || !bounds || !origin) return;
    if (!this.link) {
      this.change(true, () => {
        viewer.FitView(bounds.minX - origin.x, bounds.maxX - origin.x, bounds.minY - origin.y, bounds.maxY - origin.y);
        viewer.Render();
      });
      return;
    }
    const { box, joined } = this.link.frame(this.frame());
    if (!box?.bounds) return;
    // A joint fit is reported, so that both sides end at the same scale; a fit of its own is not.
    this.change(!joined, () => this.setView(fitDrawingView(box.bounds!, box.canvas, 0.1)));
    this.moved = false;
    if (!joined) this.link.release();
  }

  private receive(view: DrawingView): void {
    this.moved = true;
    if (!this.ready) {
      this.held = view;
      return;
    }
    this.apply(view);
  }

  private apply(view: DrawingView): void {
    this.moved = true;
    this.change(true, () => this.setView(view));
  }

  private setView(view: DrawingView): void {
    const { viewer } = this.session;
    const origin = viewer.GetOrigin();
    if (!origin) return;
    const { centre, width } = drawingViewToCamera(view, origin, elementSize(this.host)[0]);
    viewer.SetView(new Vector3(centre[0], centre[1], 0), width);
    // The library draws on its own only when the camera moved, not when only the width changed.
    viewer.Render();
  }

  /** Runs a change of the view that the viewer makes itself; `quiet` ones are not shown to the other side. */
  private change(quiet: boolean, run: () => void): void {
    const before = [this.own, this.quiet] as const;
    this.own = true;
    this.quiet = quiet;
    try {
      run();
    } finally {
      [this.own, this.quiet] = before;
    }
  }

  private resize(): void {
    const { viewer } = this.session;
    if (this.host.clientWidth < 1 || this.host.clientHeight < 1 || !viewer.HasRenderer()) return;
    this.change(true, () => viewer.SetSize(...elementSize(this.host)));
    if (!this.ready) return;
    if (!this.link) {
      if (!this.moved) this.fit();
      return;
    }
    // Both sides publish their new frames before either fits into the joint one.
    this.link.frame(this.frame());
    cancelAnimationFrame(this.frameRequest);
    if (!this.moved) this.frameRequest = requestAnimationFrame(() => !this.moved && this.fit());
  }

  private readonly viewChanged = () => {
    // Once the drawing is shown, only the library's controls change the view on their own: the
    // user panned or zoomed. A pin press that has not travelled far enough to be a pan is still a click.
    if (this.ready && !this.own && !(this.press && !this.press.travelled)) this.moved = true;
    if (this.ready && this.link && !this.quiet) {
      const { viewer } = this.session;
      const origin = viewer.GetOrigin();
      if (origin) {
        const view = cameraToDrawingView(viewer.GetCamera(), origin, elementSize(this.host)[0]);
        this.root.dataset.view = JSON.stringify(view);
        this.link.report(view);
      }
    }
    this.onView();
  };

  private readonly pointerDown = (event: PointerEvent) => {
    const candidate = event.button === 0 && !!this.onPin && (this.pinTool || event.altKey);
    this.press = candidate ? { x: event.clientX, y: event.clientY, alt: event.altKey, travelled: false } : null;
    // Any press but a pin candidate is the user taking the view: resizes keep it from then on.
    if (!candidate) this.moved = true;
  };

  private readonly pointerMove = (event: PointerEvent) => {
    const press = this.press;
    if (press && !press.travelled && Math.hypot(event.clientX - press.x, event.clientY - press.y) >= PIN_CLICK_PX) {
      press.travelled = true;
      this.moved = true;
    }
  };

  /** A release anywhere ends the press; one on the canvas has been seen by `pointerUp` first. */
  private readonly pointerEnd = () => {
    this.press = null;
  };

  /** The library's pointer-up, with the release's drawing position relative to the origin. */
  private readonly pointerUp = (event: CustomEvent<{ domEvent: PointerEvent; position: { x: number; y: number } }>) => {
    const press = this.press;
    this.press = null;
    const { domEvent, position } = event.detail;
    const origin = this.session.viewer.GetOrigin();
    if (!press || domEvent.button !== 0 || !this.onPin || !this.ready || !origin) return;
    if (!isPinClick(press, { x: domEvent.clientX, y: domEvent.clientY }, this.pinTool)) return;
    const point: [number, number] = [position.x + origin.x, position.y + origin.y];
    this.onPin(point, this.snapshot(point));
  };
}
