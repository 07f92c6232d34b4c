// What no real drawing holds, refused before the drawing library works on it. The library draws
// an arc in as many segments as its angles ask for and reads a polyline with as many vertices as
// its count says, so a few bytes of a hostile file can ask for more memory than the machine has.
// Two passes: the bytes, for what the library's parser trusts while it reads (and what the load
// will cost), and the parsed drawing, for the numbers its drawing code trusts.
import { DrawingRefused } from './drawingRefusal';

/** Coordinates and distances, in drawing units, beyond which no drawing reaches. */
export const DXF_EXTENT = 1e10;
/** Angles and ellipse parameters, in radians: a hundred turns either way. */
export const DXF_ANGLE_LIMIT = 200 * Math.PI;
/** Angles as the file writes them, in degrees: the same hundred turns. */
const DEGREE_LIMIT = 36_000;

/** Per entity type, the group codes whose value is the number of items the parser then reads. */
const COUNT_CODES = new Map<string, ReadonlySet<number>>([['LWPOLYLINE', new Set([90])]]);
/** Group codes of an entity's texts: what the text layout works through character by character. */
const TEXT_CODES: ReadonlySet<number> = new Set([1, 3]);
/** Group codes of a spline's control and fit points. */
const SPLINE_POINT_CODES: ReadonlySet<number> = new Set([10, 11]);
/** The group code of a spline's knots. */
const KNOT_CODE = 40;
/** Types that mark where a section's blocks or a polyline's vertices begin and end: no entities of their own. */
const MARKER_TYPES: ReadonlySet<string> = new Set(['BLOCK', 'ENDBLK', 'SEQEND', 'SECTION', 'ENDSEC', 'EOF']);
/** Sections whose entities are drawn. */
const DRAWN_SECTIONS: ReadonlySet<string> = new Set(['ENTITIES', 'BLOCKS']);
/** The entity types the library's parser reads; it passes over every other. */
const DRAWN_TYPES: ReadonlySet<string> = new Set([
  '3DFACE', 'ARC', 'ATTDEF', 'ATTRIB', 'CIRCLE', 'DIMENSION', 'ELLIPSE', 'HATCH', 'INSERT', 'LINE', 'LWPOLYLINE',
  'MTEXT', 'POINT', 'POLYLINE', 'SOLID', 'SPLINE', 'TEXT', 'VERTEX',
]);

const LF = 10;
const CR = 13;
const BOM = [0xef, 0xbb, 0xbf];
const BINARY_SENTINEL = 'AutoCAD Binary DXF';
const DWG_MAGIC = /^AC10\d\d/;

/** What the byte pass counted: the sizes the load's cost follows, and what a user can count in the file. */
export interface DxfTally {
  bytes: number;
  /** Group code and value pairs up to the end of the drawing. */
  pairs: number;
  /** Bytes of the drawn entities' texts. */
  textBytes: number;
  /** The squares of the splines' control and fit point counts, summed: their drawing's time follows it. */
  splineWork: number;
  /** Entities of the drawing and its blocks that the library reads. */
  entities: number;
  /** Characters of their texts (a UTF-8 sequence counts once). */
  characters: number;
  /** The splines' knots, control points and fit points. */
  knots: number;
  /** Entities of the drawing and its blocks that the library passes over, by type. */
  undrawn: Map<string, number>;
}

/** Whether a floating-point group code of an entity holds a number within what drawings hold. */
function floatLimit(type: string, code: number): number | null {
  if (code >= 1000) return null; // application data, not drawn
  const float = (code >= 10 && code <= 59) || (code >= 110 && code <= 149) || (code >= 210 && code <= 239);
  if (!float) return null;
  if (code >= 50 && code <= 58) return DEGREE_LIMIT;
  // An ellipse's start and end parameters are in radians.
  if (type === 'ELLIPSE' && (code === 41 || code === 42)) return DXF_ANGLE_LIMIT;
  return DXF_EXTENT;
}

/** Two bytes per character with one of them zero: text in UTF-16, with or without its byte-order mark. */
function isUtf16(bytes: Uint8Array): boolean {
  if ((bytes[0] === 0xff && bytes[1] === 0xfe) || (bytes[0] === 0xfe && bytes[1] === 0xff)) return true;
  const head = bytes.subarray(0, Math.min(16, bytes.length & ~1));
  if (head.length < 4) return false;
  const zeroAt = (odd: number) => head.every((byte, i) => (i % 2 === odd ? byte === 0 : byte >= 9 && byte < 0x80));
  return zeroAt(1) || zeroAt(0);
}

/** Drawings of the formats the library does not read, named for what they are. */
function checkFormat(bytes: Uint8Array): void {
  const head = String.fromCharCode(...bytes.subarray(0, 32));
  if (head.startsWith(BINARY_SENTINEL)) throw new DrawingRefused({ reason: 'binaryDxf' });
  const dwg = DWG_MAGIC.exec(head);
  if (dwg) throw new DrawingRefused({ reason: 'dwg', version: dwg[0] });
  if (isUtf16(bytes)) throw new DrawingRefused({ reason: 'utf16' });
}

/**
 * The bytes, read line by line as the library's parser reads them, up to its end (`0`/`EOF`,
 * where the parser stops too): a count may claim at most as many items as its entity has pairs,
 * one item each, and the numbers of the entities the parser reads stay within what drawings hold. Codes that this
 * pass cannot read are refused too, so that it never loses its place where the parser keeps it.
 * `maxSplinePoints` bounds one spline, whose drawing takes time in the square of its points.
 */
export function checkDxfBytes(bytes: Uint8Array, maxSplinePoints = Infinity): DxfTally {
  checkFormat(bytes);
  let at = BOM.every((byte, i) => bytes[i] === byte) ? BOM.length : 0;
  let line = 0;
  // The line last read, as byte offsets; it is made text only where its text matters.
  let start = 0;
  let end = 0;
  const nextLine = (): boolean => {
    if (at >= bytes.length) return false;
    start = at;
    while (at < bytes.length && bytes[at] !== LF && bytes[at] !== CR) at++;
    end = at;
    if (bytes[at] === CR) at++;
    if (bytes[at] === LF && (at === end || bytes[end] === CR)) at++;
    line++;
    return true;
  };
  // Only short lines matter as text: codes, entity types, names, counts and numbers.
  const text = () => String.fromCharCode(...bytes.subarray(start, Math.min(end, start + 64)));

  const tally: DxfTally = { bytes: bytes.length, pairs: 0, textBytes: 0, splineWork: 0, entities: 0, characters: 0, knots: 0, undrawn: new Map() };
  let section = '';
  let namesSection = false;
  let headerVariable = '';
  let type = '';
  let typeLine = 0;
  let pairs = 0;
  let splinePoints = 0;
  let counts: { count: number; line: number }[] = [];
  const endEntity = () => {
    const over = counts.find(({ count }) => count > pairs);
    if (over) throw new DrawingRefused({ reason: 'countOver', type, line: over.line, count: over.count });
    counts = [];
    pairs = 0;
    tally.splineWork += splinePoints ** 2;
    splinePoints = 0;
  };
  for (;;) {
    if (!nextLine()) break;
    const codeAt = line;
    const code = plainInteger(bytes, start, end) ?? parseInt(text(), 10);
    if (Number.isNaN(code)) throw new DrawingRefused({ reason: 'noGroupCode', line: codeAt });
    if (!nextLine()) break;
    tally.pairs++;
    const drawn = DRAWN_SECTIONS.has(section) && DRAWN_TYPES.has(type);
    if (drawn && TEXT_CODES.has(code)) {
      tally.textBytes += end - start;
      tally.characters += characters(bytes, start, end);
    }
    if (code === 0) {
      const value = text();
      endEntity();
      type = value;
      typeLine = line - 1;
      if (DRAWN_SECTIONS.has(section) && !MARKER_TYPES.has(value)) {
        if (DRAWN_TYPES.has(value)) tally.entities += value === 'VERTEX' ? 0 : 1;
        else tally.undrawn.set(value.trim(), (tally.undrawn.get(value.trim()) ?? 0) + 1);
      }
      if (value === 'EOF') break;
      if (value === 'SECTION') namesSection = true;
      else if (value === 'ENDSEC') section = '';
      continue;
    }
    if (namesSection && code === 2) {
      section = text().trim();
      namesSection = false;
      continue;
    }
    pairs++;
    if (section === 'HEADER') {
      if (code === 9) headerVariable = text().trim();
      else if (headerVariable === '$ANGBASE' && code === 50 && !within(text(), DEGREE_LIMIT)) {
        throw new DrawingRefused({ reason: 'baseAngle', value: text().trim() });
      }
      continue;
    }
    if (!drawn) continue;
    const limit = floatLimit(type, code);
    if (limit !== null && !plainlyWithin(bytes, start, end, limit) && !within(text(), limit)) {
      throw new DrawingRefused({ reason: 'valueBeyond', type, line, group: code, value: text().trim() });
    }
    if (type === 'SPLINE' && code === KNOT_CODE) tally.knots++;
    if (type === 'SPLINE' && SPLINE_POINT_CODES.has(code)) {
      tally.knots++;
      if (++splinePoints > maxSplinePoints) throw new DrawingRefused({ reason: 'splineTooLong', line: typeLine, limit: maxSplinePoints });
    }
    if (!COUNT_CODES.get(type)?.has(code)) continue;
    const count = parseInt(text().trim(), 10);
    if (Number.isNaN(count)) throw new DrawingRefused({ reason: 'countMissing', type, line });
    counts.push({ count, line });
  }
  endEntity();
  return tally;
}

/** The characters of a line: its bytes, less those that go on a UTF-8 sequence. */
function characters(bytes: Uint8Array, start: number, end: number): number {
  let count = 0;
  for (let at = start; at < end; at++) if ((bytes[at]! & 0xc0) !== 0x80) count++;
  return count;
}

const SPACE = 0x20;
const TAB = 9;
const DIGIT_0 = 0x30;
const DIGIT_9 = 0x39;
const isDigit = (byte: number | undefined) => byte !== undefined && byte >= DIGIT_0 && byte <= DIGIT_9;

// Most lines of a drawing are plain numbers: read from the bytes, without making them text. A
// line of any other form is read as text, as the parser reads it.

/** A line of only spaces, an optional minus and digits, as a number; null for any other line. */
function plainInteger(bytes: Uint8Array, start: number, end: number): number | null {
  let at = start;
  while (at < end && (bytes[at] === SPACE || bytes[at] === TAB)) at++;
  const negative = bytes[at] === 0x2d;
  if (negative) at++;
  if (!isDigit(bytes[at])) return null;
  let number = 0;
  while (at < end && isDigit(bytes[at]) && number < 1e9) number = number * 10 + bytes[at++]! - DIGIT_0;
  while (at < end && (bytes[at] === SPACE || bytes[at] === TAB)) at++;
  return at === end ? (negative ? -number : number) : null;
}

/** Whether a line of plain decimal form (no exponent) has too few whole digits to pass `limit`; false when unsure. */
function plainlyWithin(bytes: Uint8Array, start: number, end: number, limit: number): boolean {
  let at = start;
  while (at < end && (bytes[at] === SPACE || bytes[at] === TAB)) at++;
  if (bytes[at] === 0x2d || bytes[at] === 0x2b) at++;
  let whole = 0;
  while (at < end && isDigit(bytes[at])) (at++, whole++);
  let fraction = 0;
  if (bytes[at] === 0x2e) for (at++; at < end && isDigit(bytes[at]); at++) fraction++;
  while (at < end && (bytes[at] === SPACE || bytes[at] === TAB)) at++;
  return at === end && whole + fraction > 0 && 10 ** whole <= limit;
}

/** The number as the parser reads it (a value line read in part is never a number within limits). */
function within(value: string, limit: number): boolean {
  const number = parseFloat(value.trim());
  return Number.isFinite(number) && Math.abs(number) <= limit;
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
 * hundred turns, every other number within the drawing extent. The byte pass has seen the
 * numbers the file writes as such; this one holds the rest (integers, what the parser derives).
 */
export function checkParsedDxf(drawing: ParsedDrawing): void {
  const walk = (value: unknown, type: string, key: string): void => {
    if (typeof value === 'number') {
      const limit = ANGLE_KEYS.has(key) ? DXF_ANGLE_LIMIT : DXF_EXTENT;
      if (!(Math.abs(value) <= limit)) throw new DrawingRefused({ reason: 'parsedValueBeyond', type, key, value: String(value) });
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
