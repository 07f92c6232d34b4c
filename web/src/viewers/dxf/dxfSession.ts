import { DxfViewer, type LayerInfo } from 'dxf-viewer';
import { Color } from 'three';
import { DrawingRefused } from '../../../web-workers/dxfGuard';
import { dxfFontText, sniffDxfEncoding } from './dxfEncoding';
import { dxfFontSubsets } from './dxfFonts';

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

function fontsOf(data: Uint8Array, encoding: string): string[] {
  let text: string;
  try {
    text = new TextDecoder(encoding).decode(data);
  } catch {
    text = new TextDecoder().decode(data);
  }
  return dxfFontSubsets(dxfFontText(text));
}

const startWorker = () => new Worker(new URL('../../../web-workers/dxf.worker.ts', import.meta.url), { type: 'module', name: 'dxf' });

/**
 * The longest one drawing may take to read and draw. The worker holds what a drawing asks for to
 * a budget; a drawing whose work is slow rather than large (a curve of a great many control
 * points, blocks nested without end) is stopped here, its worker ended.
 */
export const DXF_WORK_LIMIT_MS = 30_000;

export type DxfLoad = { ok: true; layers: LayerInfo[] } | { ok: false; message: string };

/** One drawing in the library's viewer, inside `container`; `close` gives its GL context back. */
export interface DxfSession {
  viewer: DxfViewer;
  loaded: Promise<DxfLoad>;
  close(): void;
}

export function openDxf(container: HTMLElement, data: Uint8Array): DxfSession {
  const encoding = sniffDxfEncoding(data);
  const [width, height] = elementSize(container);
  const viewer = new DxfViewer(container, {
    autoResize: false,
    canvasWidth: width,
    canvasHeight: height,
    clearColor: backgroundOf(container),
    colorCorrection: true,
    fileEncoding: encoding,
  });
  const url = URL.createObjectURL(new Blob([data as Uint8Array<ArrayBuffer>]));
  let worker: Worker | undefined;
  let timer: ReturnType<typeof setTimeout> | undefined;
  const tooLong = new Promise<DxfLoad>((resolve) => {
    timer = setTimeout(() => {
      worker?.terminate();
      resolve({ ok: false, message: new DrawingRefused(`drawing it takes longer than ${DXF_WORK_LIMIT_MS / 1000} s`).message });
    }, DXF_WORK_LIMIT_MS);
  });
  const read = viewer.Load({ url, fonts: fontsOf(data, encoding), workerFactory: () => (worker = startWorker()) }).then(
    (): DxfLoad => ({ ok: true, layers: [...viewer.GetLayers()] }),
    (error: unknown): DxfLoad => ({ ok: false, message: error instanceof Error ? error.message : String(error) }),
  );
  const loaded = Promise.race([read, tooLong]).finally(() => {
    clearTimeout(timer);
    URL.revokeObjectURL(url);
  });

  const close = () => {
    clearTimeout(timer);
    const renderer = viewer.GetRenderer();
    const canvas = viewer.GetCanvas();
    renderer?.setPixelRatio(1);
    renderer?.setSize(1, 1);
    viewer.Destroy();
    URL.revokeObjectURL(url);
    // Views with many drawings would otherwise run out of WebGL contexts before the collector runs.
    renderer?.forceContextLoss();
    canvas?.remove();
  };
  return { viewer, loaded, close };
}
