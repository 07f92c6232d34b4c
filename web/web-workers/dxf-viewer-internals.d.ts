// The two classes of the drawing library that the worker's guard wraps: the scene builder, whose
// build it checks the parsed drawing before, and the growing buffer every drawn vertex goes into.
declare module 'dxf-viewer/src/DxfScene.js' {
  export class DxfScene {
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

// The library's loader; without a worker it loads on the calling thread, as the guard's test does.
declare module 'dxf-viewer/src/DxfWorker.js' {
  export class DxfWorker {
    constructor(worker: Worker | null);
    Load(url: string, fonts: string[] | null, options: Record<string, unknown>, progress: null): Promise<unknown>;
  }
}
