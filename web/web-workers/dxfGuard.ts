// What no real drawing holds, refused before the drawing library works on it. The library draws
// an arc in as many segments as its angles ask for and reads a polyline with as many vertices as
// its count says, so a few bytes of a hostile file can ask for more memory than the machine has.
// Two passes: the bytes, for the counts the library's parser trusts while it reads, and the
// parsed drawing, for the numbers its drawing code trusts.

/** Coordinates and distances, in drawing units, beyond which no drawing reaches. */
export const DXF_EXTENT = 1e10;
/** Angles and ellipse parameters, in radians: a hundred turns either way. */
export const DXF_ANGLE_LIMIT = 200 * Math.PI;
/** The header's base angle is in degrees: the same hundred turns. */
const BASE_ANGLE_LIMIT = 36_000;

/** The failure of a drawing that cannot be read; its text is what the viewer shows. */
export class DrawingRefused extends Error {
  constructor(reason: string) {
    super(`The drawing could not be read: ${reason}.`);
    this.name = 'DrawingRefused';
  }

  // The library hands a failure to the page as `String(error)`: the text alone, with no "Error:".
  override toString(): string {
    return this.message;
  }
}

/** Per entity type, the group codes whose value is the number of items the parser then reads. */
const COUNT_CODES = new Map<string, ReadonlySet<number>>([['LWPOLYLINE', new Set([90])]]);

const LF = 10;
const CR = 13;
const BOM = [0xef, 0xbb, 0xbf];

/**
 * The bytes, read line by line as the library's parser reads them: a count may claim at most as
 * many items as its entity has pairs, one item each. Codes that this pass cannot read are
 * refused too, so that it never loses its place where the parser keeps it.
 */
export function checkDxfCounts(bytes: Uint8Array): void {
  let at = BOM.every((byte, i) => bytes[i] === byte) ? BOM.length : 0;
  let line = 0;
  const nextLine = (): string | null => {
    if (at >= bytes.length) return null;
    const start = at;
    while (at < bytes.length && bytes[at] !== LF && bytes[at] !== CR) at++;
    const end = at;
    if (bytes[at] === CR) at++;
    if (bytes[at] === LF && (at === end || bytes[end] === CR)) at++;
    line++;
    // Only short lines matter here: codes, entity types and counts.
    return String.fromCharCode(...bytes.subarray(start, Math.min(end, start + 64)));
  };

  let type = '';
  let pairs = 0;
  let counts: { count: number; line: number }[] = [];
  const endEntity = () => {
    const over = counts.find(({ count }) => count > pairs);
    if (over) throw new DrawingRefused(`the ${type} on line ${over.line} counts ${over.count} items, more than follow it`);
    counts = [];
    pairs = 0;
  };
  for (;;) {
    const codeLine = nextLine();
    const value = nextLine();
    if (codeLine === null || value === null) return endEntity();
    const code = parseInt(codeLine, 10);
    if (Number.isNaN(code)) throw new DrawingRefused(`line ${line - 1} holds no group code`);
    if (code === 0) {
      endEntity();
      type = value;
      continue;
    }
    pairs++;
    if (!COUNT_CODES.get(type)?.has(code)) continue;
    const count = parseInt(value.trim(), 10);
    if (Number.isNaN(count)) throw new DrawingRefused(`the ${type} on line ${line} has no number for its count`);
    counts.push({ count, line });
  }
}

/** The drawing as the library's parser leaves it: a header, entities and blocks of entities. */
export interface ParsedDrawing {
  header?: Record<string, unknown>;
  entities?: unknown[];
  blocks?: Record<string, { entities?: unknown[] }>;
}

/** Keys whose numbers are angles or curve parameters in radians. */
const ANGLE_KEYS = new Set(['startAngle', 'endAngle']);
/** Application data the library does not draw from. */
const SKIPPED_KEYS = new Set(['xdata']);

/**
 * The parsed drawing's entities: every number finite, every angle and ellipse parameter within a
 * hundred turns, every other number within the drawing extent. The header's base angle is added
 * to every arc's, so it is held to the same turns.
 */
export function checkParsedDxf(drawing: ParsedDrawing): void {
  const base = drawing.header?.$ANGBASE;
  if (base !== undefined && !(typeof base === 'number' && Math.abs(base) <= BASE_ANGLE_LIMIT)) {
    throw new DrawingRefused(`its base angle ${String(base)} is more than a hundred turns`);
  }
  const walk = (value: unknown, type: string, key: string): void => {
    if (typeof value === 'number') {
      if (!Number.isFinite(value)) throw new DrawingRefused(`a ${type} holds ${value} as its ${key}`);
      const limit = ANGLE_KEYS.has(key) ? DXF_ANGLE_LIMIT : DXF_EXTENT;
      if (Math.abs(value) > limit) throw new DrawingRefused(`a ${type} holds ${value} as its ${key}, beyond what any drawing holds`);
    } else if (Array.isArray(value)) {
      for (const item of value) walk(item, type, key);
    } else if (value !== null && typeof value === 'object') {
      for (const [name, member] of Object.entries(value)) if (!SKIPPED_KEYS.has(name)) walk(member, type, name);
    }
  };
  const entities = [...(drawing.entities ?? []), ...Object.values(drawing.blocks ?? {}).flatMap((block) => block.entities ?? [])];
  for (const entity of entities) {
    const type = entity !== null && typeof entity === 'object' && typeof (entity as { type?: unknown }).type === 'string' ? (entity as { type: string }).type : 'entity';
    walk(entity, type, 'value');
  }
}
