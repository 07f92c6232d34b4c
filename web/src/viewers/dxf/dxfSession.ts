import { DxfViewer, type LayerInfo } from 'dxf-viewer';
import { Color } from 'three';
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
  const loaded = viewer
    .Load({ url, fonts: fontsOf(data, encoding), workerFactory: startWorker })
    .then(
      (): DxfLoad => ({ ok: true, layers: [...viewer.GetLayers()] }),
      (error: unknown): DxfLoad => ({ ok: false, message: error instanceof Error ? error.message : String(error) }),
    )
    .finally(() => URL.revokeObjectURL(url));

  const close = () => {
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
