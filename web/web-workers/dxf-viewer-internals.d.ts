// The parts of the drawing library that the worker's guarded load uses or wraps: the loader
// whose load it takes the place of, the parser, the scene builder, and the growing buffer every
// drawn vertex goes into.
declare module 'dxf-viewer/src/DxfScene.js' {
  export class DxfScene {
    constructor(options: Record<string, unknown>);
    scene: { bounds: unknown; vertices: ArrayBuffer; indices: ArrayBuffer; transforms: ArrayBuffer };
    Build(dxf: unknown, fontFetchers: unknown): Promise<void>;
  }
}

declare module 'dxf-viewer/src/DynamicBuffer.js' {
  export class DynamicBuffer {
    size: number;
    capacity: number;
    buffer: { BYTES_PER_ELEMENT: number };
    _CheckGrow(): void;
  }
}

declare module 'dxf-viewer/src/parser/DxfParser.js' {
  export default class DxfParser {
    parseSync(text: string): unknown;
  }
}

// The library's loader; without a worker it loads on the calling thread, as the guard's test does,
// and over a port it is the page side of the shared worker.
declare module 'dxf-viewer/src/DxfWorker.js' {
  export class DxfWorker {
    constructor(worker: Worker | null);
    Load(url: string, fonts: string[] | null, options: Record<string, unknown>, progress: null): Promise<unknown>;
    Destroy(noWait?: boolean): Promise<void>;
    _Load(url: string, fonts: unknown, options: Record<string, unknown>, progress: ((phase: string, size: number, totalSize: number | null) => void) | null): Promise<unknown>;
    _CreateFontFetchers(urls: string[], progress: unknown): unknown[];
  }
}
