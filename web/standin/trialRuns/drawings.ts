// The drawings and models among a job's inputs, as the trial's agents take them: each file by
// what its name says it is, and the files inside a ZIP archive as the drawings they are (so a
// part made from drawings.zip is named after the drawing in it, not after the archive). Files
// that are no drawing, and archives that cannot be opened, are listed apart, so that a run can
// name what it left out.
import { unzipSync } from 'fflate';
import { extensionOf, inputBytes, type RunContext } from './runContext';

/** `dxf` and `dwg` are drawings in CAD form, `model` a STEP model, `pdf` and `image` drawings on paper. */
export type DrawingKind = 'dxf' | 'dwg' | 'model' | 'pdf' | 'image';

const KINDS: Readonly<Record<string, DrawingKind>> = {
  dxf: 'dxf',
  dwg: 'dwg',
  step: 'model',
  stp: 'model',
  pdf: 'pdf',
  png: 'image',
  jpg: 'image',
  jpeg: 'image',
  tif: 'image',
  tiff: 'image',
  bmp: 'image',
  webp: 'image',
};

export const kindOf = (name: string): DrawingKind | null => (Object.hasOwn(KINDS, extensionOf(name)) ? KINDS[extensionOf(name)]! : null);

export interface Drawing {
  /** Its own file name: the input's, or the archive entry's without its folders. */
  name: string;
  /** The input it came from (the archive, for an entry). */
  input: string;
  kind: DrawingKind;
  bytes: Uint8Array | null;
}

export interface JobDrawings {
  drawings: Drawing[];
  /** Inputs that hold no drawing or model. */
  others: string[];
  /** Archives that could not be opened. */
  unreadable: string[];
}

const baseName = (path: string) => path.slice(path.lastIndexOf('/') + 1);

export function drawingsOf(ctx: RunContext): JobDrawings {
  const found: JobDrawings = { drawings: [], others: [], unreadable: [] };
  for (const input of ctx.inputs) {
    const kind = kindOf(input);
    if (kind) {
      found.drawings.push({ name: baseName(input), input, kind, bytes: inputBytes(ctx, input) });
      continue;
    }
    if (extensionOf(input) !== 'zip') {
      found.others.push(input);
      continue;
    }
    let entries: Record<string, Uint8Array>;
    try {
      entries = unzipSync(new Uint8Array(inputBytes(ctx, input) ?? []));
    } catch {
      found.unreadable.push(input);
      continue;
    }
    const drawings = Object.entries(entries).flatMap(([path, bytes]): Drawing[] => {
      const entryKind = path.endsWith('/') || path.startsWith('__MACOSX/') ? null : kindOf(path);
      return entryKind ? [{ name: baseName(path), input, kind: entryKind, bytes }] : [];
    });
    if (drawings.length > 0) found.drawings.push(...drawings);
    else found.others.push(input);
  }
  return found;
}

/** The drawing's text, for the kinds that are text (DXF, STEP). */
export const textOf = (drawing: Drawing): string => new TextDecoder().decode(drawing.bytes ?? new Uint8Array());
