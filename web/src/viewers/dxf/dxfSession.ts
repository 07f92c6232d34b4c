import { DxfViewer, type LayerInfo } from 'dxf-viewer';
import { Color } from 'three';
import { refusalOf, type DrawingRefusal } from '../../../web-workers/drawingRefusal';
import { DrawingPort, type LoadWatch } from './drawingWorker';

const FALLBACK_BACKGROUND = '#101820';

/** The element's own background colour, or the page's dark ground when it has none to read. */
function backgroundOf(element: HTMLElement): Color {
  const style = getComputedStyle(element).backgroundColor;
  const transparent = !style || style === 'transparent' || /^rgba\(.*,\s*0\)$/.test(style);
  return new Color(transparent ? FALLBACK_BACKGROUND : style);
}

export const elementSize = (element: HTMLElement): [number, number] => [
  Math.max(1, Math.floor(element.clientWidth)),
  Math.max(1, Math.floor(element.clientHeight)),
];

export type DxfLoad = { ok: true; layers: LayerInfo[] } | { ok: false; refusal: DrawingRefusal };

/** One drawing in the library's viewer, inside `container`; `stop` ends its reading, `close` gives its GL context back. */
export interface DxfSession {
  viewer: DxfViewer;
  loaded: Promise<DxfLoad>;
  stop(): void;
  close(): void;
}

/**
 * Loads the drawing in the page's drawing worker. The worker decodes it, chooses its fonts and
 * reads its encoding itself, so the page's thread does no more than hand the bytes over.
 */
export function openDxf(container: HTMLElement, data: Uint8Array, watch: LoadWatch = {}): DxfSession {
  const [width, height] = elementSize(container);
  const viewer = new DxfViewer(container, {
    autoResize: false,
    canvasWidth: width,
    canvasHeight: height,
    clearColor: backgroundOf(container),
    colorCorrection: true,
  });
  const url = URL.createObjectURL(new Blob([data as Uint8Array<ArrayBuffer>]));
  const port = new DrawingPort(watch);
  const loaded = viewer
    .Load({ url, fonts: null, workerFactory: () => port as unknown as Worker })
    .then(
      (): DxfLoad => ({ ok: true, layers: [...viewer.GetLayers()] }),
      (error: unknown): DxfLoad => ({ ok: false, refusal: refusalOf(error) }),
    )
    .finally(() => URL.revokeObjectURL(url));

  const close = () => {
    const renderer = viewer.GetRenderer();
    const canvas = viewer.GetCanvas();
    renderer?.setPixelRatio(1);
    renderer?.setSize(1, 1);
    viewer.Destroy();
    port.terminate();
    URL.revokeObjectURL(url);
    // Views with many drawings would otherwise run out of WebGL contexts before the collector runs.
    renderer?.forceContextLoss();
    canvas?.remove();
  };
  return { viewer, loaded, stop: () => port.stop(), close };
}
