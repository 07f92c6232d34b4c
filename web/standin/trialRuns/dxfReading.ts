// What the trial's agents read from a DXF drawing, and only that: its entities by type, its
// layers, its extents, and the closed outlines its lines, arcs, polylines and circles make
// (the largest one the part's outline, the ones inside it its holes), each as a polygon in
// drawing units. A text that is no DXF (no ENTITIES section) reads as nothing.
export type Point = readonly [number, number];

export interface ClosedLoop {
  /** The loop as a polygon, arcs and circles cut into short straight pieces. */
  points: Point[];
  /** The loop's area and length, from the polygon. */
  area: number;
  length: number;
  circle: boolean;
}

export interface DxfReading {
  /** Entities by type, in the order first met ("LINE" → 4). */
  entities: Map<string, number>;
  layers: string[];
  /** [min x, min y, max x, max y] of the geometry; null when it has none. */
  extents: readonly [number, number, number, number] | null;
  /** The closed loops, largest first. */
  loops: ClosedLoop[];
  /** The length of every line, arc, circle and polyline, closed or not. */
  cutLength: number;
  /** Chains of lines and arcs that do not close. */
  openChains: number;
  /** `$INSUNITS` of the header, when it is given (4: millimetres). */
  units: number | null;
}

interface Pair {
  code: number;
  value: string;
}

function pairsOf(text: string): Pair[] {
  const lines = text.split(/\r?\n/);
  const pairs: Pair[] = [];
  for (let i = 0; i + 1 < lines.length; i += 2) {
    const code = Number(lines[i]!.trim());
    if (!Number.isInteger(code)) return [];
    pairs.push({ code, value: lines[i + 1]!.trim() });
  }
  return pairs;
}

/** One entity: its type and its pairs, in order. */
interface Entity {
  type: string;
  pairs: Pair[];
}

const SEGMENTS_PER_TURN = 32;
const TOLERANCE = 1e-6;

/** The points of an arc from `start` to `end` degrees, counter-clockwise, ends included. */
function arcPoints(cx: number, cy: number, r: number, start: number, end: number): Point[] {
  let sweep = end - start;
  while (sweep <= 0) sweep += 360;
  const steps = Math.max(2, Math.ceil((sweep / 360) * SEGMENTS_PER_TURN));
  return Array.from({ length: steps + 1 }, (_, i): Point => {
    const angle = ((start + (sweep * i) / steps) * Math.PI) / 180;
    return [cx + r * Math.cos(angle), cy + r * Math.sin(angle)];
  });
}

/** The points of a polyline's piece with the bulge `bulge` from a to b (0: straight). */
function bulgePoints(a: Point, b: Point, bulge: number): Point[] {
  if (Math.abs(bulge) < 1e-12) return [a, b];
  const angle = 4 * Math.atan(bulge);
  const chord = Math.hypot(b[0] - a[0], b[1] - a[1]);
  const r = chord / (2 * Math.sin(Math.abs(angle) / 2));
  const mid: Point = [(a[0] + b[0]) / 2, (a[1] + b[1]) / 2];
  const toCentre = r * Math.cos(Math.abs(angle) / 2);
  const normal: Point = [-(b[1] - a[1]) / chord, (b[0] - a[0]) / chord];
  const side = bulge > 0 ? 1 : -1;
  const c: Point = [mid[0] + side * normal[0] * toCentre, mid[1] + side * normal[1] * toCentre];
  const from = Math.atan2(a[1] - c[1], a[0] - c[0]);
  const steps = Math.max(2, Math.ceil((Math.abs(angle) / (2 * Math.PI)) * SEGMENTS_PER_TURN));
  return Array.from({ length: steps + 1 }, (_, i): Point => {
    const t = from + (angle * i) / steps;
    return i === steps ? b : [c[0] + r * Math.cos(t), c[1] + r * Math.sin(t)];
  });
}

const polygonArea = (points: readonly Point[]) => Math.abs(points.reduce((sum, [x, y], i) => sum + x * points[(i + 1) % points.length]![1] - points[(i + 1) % points.length]![0] * y, 0)) / 2;
const pathLength = (points: readonly Point[]) => points.slice(1).reduce((sum, p, i) => sum + Math.hypot(p[0] - points[i]![0], p[1] - points[i]![1]), 0);

function loopOf(points: Point[], circle = false): ClosedLoop {
  const open = points.length > 1 && Math.hypot(points[0]![0] - points.at(-1)![0], points[0]![1] - points.at(-1)![1]) < TOLERANCE ? points.slice(0, -1) : points;
  return { points: open, area: polygonArea(open), length: pathLength([...open, open[0]!]), circle };
}

/** The entities of the ENTITIES section, with the vertices of old-style polylines gathered into them. */
function entitiesOf(pairs: readonly Pair[]): Entity[] {
  const start = pairs.findIndex((pair, i) => pair.code === 2 && pair.value === 'ENTITIES' && pairs[i - 1]?.code === 0 && pairs[i - 1]?.value === 'SECTION');
  if (start < 0) return [];
  const entities: Entity[] = [];
  for (let i = start + 1; i < pairs.length; i++) {
    const pair = pairs[i]!;
    if (pair.code === 0 && pair.value === 'ENDSEC') break;
    if (pair.code === 0) entities.push({ type: pair.value, pairs: [] });
    else entities.at(-1)?.pairs.push(pair);
  }
  // VERTEX and SEQEND belong to the POLYLINE before them.
  const gathered: Entity[] = [];
  for (const entity of entities) {
    const last = gathered.at(-1);
    if ((entity.type === 'VERTEX' || entity.type === 'SEQEND') && last?.type === 'POLYLINE') {
      if (entity.type === 'VERTEX') last.pairs.push({ code: -1, value: 'VERTEX' }, ...entity.pairs);
    } else gathered.push(entity);
  }
  return gathered;
}

const numberAt = (entity: Entity, code: number, fallback = 0) => {
  const value = Number(entity.pairs.find((pair) => pair.code === code)?.value);
  return Number.isFinite(value) ? value : fallback;
};

/** A polyline's vertices with their bulges: LWPOLYLINE's 10/20/42, POLYLINE's VERTEX records. */
function polylineVertices(entity: Entity): { at: Point; bulge: number }[] {
  const vertices: { at: [number, number]; bulge: number }[] = [];
  const old = entity.type === 'POLYLINE';
  let inVertex = false;
  for (const { code, value } of entity.pairs) {
    if (old && code === -1) {
      inVertex = true;
      vertices.push({ at: [0, 0], bulge: 0 });
    }
    if (old && !inVertex) continue;
    const number = Number(value);
    if (code === 10 && !old) vertices.push({ at: [number, 0], bulge: 0 });
    else if (code === 10) vertices.at(-1)!.at[0] = number;
    else if (code === 20 && vertices.length > 0) vertices.at(-1)!.at[1] = number;
    else if (code === 42 && vertices.length > 0) vertices.at(-1)!.bulge = number;
  }
  return vertices.filter((vertex) => vertex.at.every(Number.isFinite));
}

const key = ([x, y]: Point) => `${Math.round(x / 1e-4)},${Math.round(y / 1e-4)}`;

/** Joins lines and arcs that meet end to end into loops; the chains left over stay open. */
function joinPieces(pieces: readonly Point[][]): { loops: ClosedLoop[]; open: number } {
  const ends = new Map<string, number[]>();
  pieces.forEach((piece, i) => {
    for (const end of [piece[0]!, piece.at(-1)!]) ends.set(key(end), [...(ends.get(key(end)) ?? []), i]);
  });
  const used = new Set<number>();
  const loops: ClosedLoop[] = [];
  let open = 0;
  for (let first = 0; first < pieces.length; first++) {
    if (used.has(first)) continue;
    used.add(first);
    const path = [...pieces[first]!];
    let closed = key(path[0]!) === key(path.at(-1)!);
    while (!closed) {
      const next = (ends.get(key(path.at(-1)!)) ?? []).find((i) => !used.has(i));
      if (next === undefined) break;
      used.add(next);
      const piece = pieces[next]!;
      path.push(...(key(piece[0]!) === key(path.at(-1)!) ? piece : [...piece].reverse()).slice(1));
      closed = key(path[0]!) === key(path.at(-1)!);
    }
    if (closed && path.length > 3) loops.push(loopOf(path));
    else open++;
  }
  return { loops, open };
}

function headerUnits(pairs: readonly Pair[]): number | null {
  const at = pairs.findIndex((pair) => pair.code === 9 && pair.value === '$INSUNITS');
  const value = at < 0 ? NaN : Number(pairs[at + 1]?.value);
  return Number.isInteger(value) ? value : null;
}

export function readDxf(text: string): DxfReading | null {
  const pairs = pairsOf(text.replace(/^\uFEFF/, ''));
  const entities = entitiesOf(pairs);
  if (pairs.length === 0 || !pairs.some((pair) => pair.code === 2 && pair.value === 'ENTITIES')) return null;
  const counts = new Map<string, number>();
  const layers = new Set<string>();
  for (let i = 0; i < pairs.length; i++) if (pairs[i]!.code === 0 && pairs[i]!.value === 'LAYER' && pairs[i + 1]?.code === 2) layers.add(pairs[i + 1]!.value);
  const pieces: Point[][] = [];
  const loops: ClosedLoop[] = [];
  const seen: Point[] = [];
  let cutLength = 0;
  for (const entity of entities) {
    counts.set(entity.type, (counts.get(entity.type) ?? 0) + 1);
    const layer = entity.pairs.find((pair) => pair.code === 8)?.value;
    if (layer !== undefined) layers.add(layer);
    if (entity.type === 'LINE') {
      const piece: Point[] = [[numberAt(entity, 10), numberAt(entity, 20)], [numberAt(entity, 11), numberAt(entity, 21)]];
      pieces.push(piece);
      seen.push(...piece);
      cutLength += pathLength(piece);
    } else if (entity.type === 'ARC') {
      const piece = arcPoints(numberAt(entity, 10), numberAt(entity, 20), numberAt(entity, 40), numberAt(entity, 50), numberAt(entity, 51));
      pieces.push(piece);
      seen.push(...piece);
      cutLength += pathLength(piece);
    } else if (entity.type === 'CIRCLE') {
      const points = arcPoints(numberAt(entity, 10), numberAt(entity, 20), numberAt(entity, 40), 0, 360);
      const loop = loopOf(points, true);
      loops.push(loop);
      seen.push(...points);
      cutLength += 2 * Math.PI * numberAt(entity, 40);
    } else if (entity.type === 'LWPOLYLINE' || entity.type === 'POLYLINE') {
      const vertices = polylineVertices(entity);
      if (vertices.length < 2) continue;
      const closed = (numberAt(entity, 70) & 1) === 1;
      const count = closed ? vertices.length : vertices.length - 1;
      const points: Point[] = [vertices[0]!.at];
      for (let i = 0; i < count; i++) points.push(...bulgePoints(vertices[i]!.at, vertices[(i + 1) % vertices.length]!.at, vertices[i]!.bulge).slice(1));
      seen.push(...points);
      cutLength += pathLength(points);
      if (closed && points.length > 3) loops.push(loopOf(points));
      else pieces.push(points);
    }
  }
  const joined = joinPieces(pieces);
  const all = [...loops, ...joined.loops].filter((loop) => loop.area > TOLERANCE).sort((a, b) => b.area - a.area);
  const extents = boundsOf(seen);
  return {
    entities: counts,
    layers: [...layers],
    extents,
    loops: all,
    cutLength,
    openChains: joined.open,
    units: headerUnits(pairs),
  };
}

/** [min x, min y, max x, max y] of the points; null for none. */
export function boundsOf(points: readonly Point[]): readonly [number, number, number, number] | null {
  return points.reduce<[number, number, number, number] | null>((box, [x, y]) => (box ? [Math.min(box[0], x), Math.min(box[1], y), Math.max(box[2], x), Math.max(box[3], y)] : [x, y, x, y]), null);
}

/** Whether the point lies inside the polygon (even-odd). */
function inside([x, y]: Point, polygon: readonly Point[]): boolean {
  let result = false;
  for (let i = 0, j = polygon.length - 1; i < polygon.length; j = i++) {
    const [xi, yi] = polygon[i]!;
    const [xj, yj] = polygon[j]!;
    if (yi > y !== yj > y && x < ((xj - xi) * (y - yi)) / (yj - yi) + xi) result = !result;
  }
  return result;
}

/** The part a drawing shows: its largest closed loop as the outline, the loops inside it as holes. */
export function partOutline(reading: DxfReading): { outline: ClosedLoop; holes: ClosedLoop[] } | null {
  const [outline, ...rest] = reading.loops;
  if (!outline) return null;
  return { outline, holes: rest.filter((loop) => loop.points.every((point) => inside(point, outline.points))) };
}
