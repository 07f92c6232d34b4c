// The drawing worker's load, in place of the library's own: the bytes are checked and counted
// (`checkDxfBytes`) before anything is decoded, a drawing whose load would cost more than the
// budget is refused by its size before it is parsed, the page hears the time limit its size
// earns, the text is decoded and its fonts chosen here (off the page's thread), the parsed
// drawing is checked (`checkParsedDxf`) before the scene is built, and the scene's buffers are
// held to a budget of their own, so that a drawing that still asks for too much ends with a
// refusal the viewer shows, never with the page's memory.
import { DxfScene } from 'dxf-viewer/src/DxfScene.js';
import { DxfWorker } from 'dxf-viewer/src/DxfWorker.js';
import { DynamicBuffer } from 'dxf-viewer/src/DynamicBuffer.js';
import DxfParser from 'dxf-viewer/src/parser/DxfParser.js';
import { dxfFontText, sniffDxfEncoding } from '../src/viewers/dxf/dxfEncoding';
import { dxfFontSubsets } from '../src/viewers/dxf/dxfFonts';
import { DXF_WORK_LIMIT_MS, LIMIT_PHASE } from '../src/viewers/dxf/drawingLimits';
import { DrawingRefused } from './drawingRefusal';
import { checkDxfBytes, checkParsedDxf, type DxfTally, type ParsedDrawing } from './dxfGuard';

const MIB = 2 ** 20;

export interface DrawingBudgets {
  /** The most the load of one drawing (parse, text layout, scene) may take, by its cost model. */
  loadBytes: number;
  /** The most the scene's vertex, index and transform buffers of one drawing may hold together. */
  sceneBytes: number;
  /** The most control and fit points of one spline. */
  splinePoints: number;
}

// The figures of tests/bench/drawingLoad.ts: a drawing's load takes some 24 bytes of memory per
// byte of the file (its text, its lines, the parsed entities, the scene), and laying out text
// 1.3 to 4.5 KB per character; a spline's drawing takes time in the square of its points (8,000
// points took 8.4 s in Node). A 500,000-line drawing of 3 million pairs drew in 16.5 s in the
// window; its text layout and splines run some five times slower there than in Node.
const BYTES_PER_FILE_BYTE = 24;
const BYTES_PER_TEXT_BYTE = 4_000;
const MS_PER_PAIR = 0.0055;
const MS_PER_TEXT_BYTE = 0.07;
const MS_PER_SPLINE_POINT_SQUARED = 0.00000065;

export const DRAWING_BUDGETS: DrawingBudgets = {
  loadBytes: 1024 * MIB,
  sceneBytes: 256 * MIB,
  // About 6 s in the window, by the figures above.
  splinePoints: 3_000,
};

/** What loading a drawing of these sizes takes: memory by the cost model, and the time limit it earns. */
export function loadCost(tally: Pick<DxfTally, 'bytes' | 'pairs' | 'textBytes' | 'splineWork'>): { bytes: number; limitMs: number } {
  const bytes = tally.bytes * BYTES_PER_FILE_BYTE + tally.textBytes * BYTES_PER_TEXT_BYTE;
  const expectedMs = tally.pairs * MS_PER_PAIR + tally.textBytes * MS_PER_TEXT_BYTE + tally.splineWork * MS_PER_SPLINE_POINT_SQUARED;
  // Twice the expected time, for a machine busy with other work, on top of the least limit.
  return { bytes, limitMs: Math.round(DXF_WORK_LIMIT_MS + 2 * expectedMs) };
}

function decode(bytes: Uint8Array, encoding: string): string {
  try {
    return new TextDecoder(encoding).decode(bytes);
  } catch {
    return new TextDecoder().decode(bytes);
  }
}

/** The most types a refusal names; a drawing of more holds something else too. */
const NAMED_TYPES = 8;

/** Why a drawing drew nothing: it holds entities only of types the library passes over, named, or nothing at all. */
function nothingDrawn(tally: DxfTally): DrawingRefused {
  if (tally.entities > 0 || tally.undrawn.size === 0) return new DrawingRefused({ reason: 'empty' });
  const types = [...tally.undrawn].sort(([a, m], [b, n]) => n - m || a.localeCompare(b)).slice(0, NAMED_TYPES);
  return new DrawingRefused({ reason: 'undrawn', types: types.map(([type, count]) => `${type} (${count})`) });
}

type Progress = ((phase: string, size: number, totalSize: number | null) => void) | null;

let spent = 0;

/** Puts the guarded load in the library's place and holds its buffers to the budget; once per worker. */
export function guardDrawingLibrary(budgets = DRAWING_BUDGETS): void {
  DxfWorker.prototype._Load = async function (this: DxfWorker, url: string, _fonts: unknown, options: Record<string, unknown>, progress: Progress) {
    const response = await fetch(url);
    if (!response.ok) throw new Error(`Failed to fetch DXF file: HTTP ${response.status}`);
    const bytes = new Uint8Array(await response.arrayBuffer());
    const tally = checkDxfBytes(bytes, budgets.splinePoints);
    const cost = loadCost(tally);
    if (cost.bytes > budgets.loadBytes) {
      // Said in what the file holds: an estimate of memory means nothing to the one who wrote it.
      throw new DrawingRefused({ reason: 'tooLarge', entities: tally.entities, characters: tally.characters, knots: tally.knots, limit: Math.round(budgets.loadBytes / MIB) });
    }
    progress?.(LIMIT_PHASE, cost.limitMs, null);
    const encoding = sniffDxfEncoding(bytes);
    const text = decode(bytes, encoding);
    const fonts = dxfFontSubsets(dxfFontText(text));
    progress?.('parse', 0, null);
    const dxf = new DxfParser().parseSync(text) as ParsedDrawing;
    progress?.('prepare', 0, null);
    // No entities section: nothing to draw (and the library would stumble over its absence).
    if (!dxf.entities) throw nothingDrawn(tally);
    checkParsedDxf(dxf);
    spent = 0;
    const scene = new DxfScene({ ...options, fileEncoding: encoding });
    await scene.Build(dxf, this._CreateFontFetchers(fonts, progress));
    if (!scene.scene.bounds) throw nothingDrawn(tally);
    return { scene: scene.scene, dxf: undefined };
  };
  const grow = DynamicBuffer.prototype._CheckGrow;
  DynamicBuffer.prototype._CheckGrow = function (this: DynamicBuffer) {
    if (this.size >= this.capacity) {
      // Growing doubles the capacity.
      spent += this.capacity * this.buffer.BYTES_PER_ELEMENT;
      if (spent > budgets.sceneBytes) throw new DrawingRefused({ reason: 'overBudget', mib: Math.round(budgets.sceneBytes / MIB) });
    }
    grow.call(this);
  };
}
