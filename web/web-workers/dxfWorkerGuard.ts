// The drawing worker's guard around the library: the drawing's bytes are checked on their way in
// (`checkDxfCounts`), the parsed drawing before the scene is built from it (`checkParsedDxf`),
// and the scene's buffers are held to a budget, so that a drawing that still asks for too much
// ends with a failure the viewer shows, never with the page's memory.
import { DxfScene } from 'dxf-viewer/src/DxfScene.js';
import { DynamicBuffer } from 'dxf-viewer/src/DynamicBuffer.js';
import { checkDxfCounts, checkParsedDxf, DrawingRefused, type ParsedDrawing } from './dxfGuard';
import { addressOf } from './woffFetch';

/** The most the scene's vertex, index and transform buffers of one drawing may hold together. */
export const DRAWING_BUDGET_BYTES = 256 * 1024 * 1024;

type Fetch = typeof globalThis.fetch;

let spent = 0;

/** Wraps the library's scene build and buffer growth; once per worker. */
export function guardDrawingLibrary(budget = DRAWING_BUDGET_BYTES): void {
  const build = DxfScene.prototype.Build;
  DxfScene.prototype.Build = function (this: DxfScene, dxf: unknown, fontFetchers: unknown) {
    checkParsedDxf(dxf as ParsedDrawing);
    spent = 0;
    return build.call(this, dxf, fontFetchers);
  };
  const grow = DynamicBuffer.prototype._CheckGrow;
  DynamicBuffer.prototype._CheckGrow = function (this: DynamicBuffer) {
    if (this.size >= this.capacity) {
      // Growing doubles the capacity.
      spent += this.capacity * this.buffer.BYTES_PER_ELEMENT;
      if (spent > budget) throw new DrawingRefused(`drawing it takes more than ${Math.round(budget / 2 ** 20)} MiB`);
    }
    grow.call(this);
  };
}

/** `fetch` that checks the drawing's bytes (the one `blob:` address the library fetches) before the parser reads them. */
export function checkedDrawingFetch(fetch: Fetch): Fetch {
  return async (input, init) => {
    const response = await fetch(input, init);
    if (!response.ok || !addressOf(input).startsWith('blob:')) return response;
    const bytes = new Uint8Array(await response.arrayBuffer());
    checkDxfCounts(bytes);
    return new Response(bytes, { status: response.status, statusText: response.statusText, headers: response.headers });
  };
}
