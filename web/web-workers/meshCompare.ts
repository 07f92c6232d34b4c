// The face-by-face compare of two tessellated models, within a tolerance: triangles that sit at
// exactly the same positions in both settle most faces; the faces left over are tested point by
// point against the other model's surface. Runs in the mesh compare worker and in Node.
import { BufferAttribute, BufferGeometry, Triangle, Vector3 } from 'three';
import { MeshBVH, type HitPointInfo } from 'three-mesh-bvh';
import { faceKey, type FaceKey } from '../src/viewers/step/stepPaint';
import type { CompareMesh, MeshCompareRequest, MeshCompareResult, ModelNumbers, Vec3 } from './meshCompareProtocol';
import { TripleTable } from './tripleTable';

/** How far, in millimetres, a point may lie from the other model and still count as on it. */
export const COMPARE_TOLERANCE = 0.05;
/** The spacing of the sample points, millimetres, before the cap makes it coarser. */
export const FIRST_SAMPLE_SPACING = 0.5;
/** The most sample points one compare tests. */
export const SAMPLE_CAP = 64_000_000;

const vertexCount = (mesh: CompareMesh) => Math.floor(mesh.position.length / 3);
// A trailing incomplete group of indices is no triangle.
const triangleCount = (mesh: CompareMesh) => Math.floor(mesh.index.length / 3);

/** A model with the sorted vertex numbers of each triangle (three per triangle, per mesh) and the set of them. */
interface IndexedModel {
  meshes: readonly CompareMesh[];
  triangles: Uint32Array[];
  keys: TripleTable;
}

const NEGATIVE_ZERO = 0x80000000;
const bitsOf = (bits: number) => (bits === NEGATIVE_ZERO ? 0 : bits);

/** Numbers the model's vertices in `vertices` (shared by both models) by their exact float bit patterns. */
function indexModel(meshes: readonly CompareMesh[], vertices: TripleTable): IndexedModel {
  const keys = new TripleTable();
  const triangles = meshes.map((mesh) => {
    const count = vertexCount(mesh);
    const bits = new Uint32Array(mesh.position.buffer, mesh.position.byteOffset, count * 3);
    const numbers = new Uint32Array(count);
    for (let v = 0; v < count; v++) numbers[v] = vertices.add(bitsOf(bits[v * 3]!), bitsOf(bits[v * 3 + 1]!), bitsOf(bits[v * 3 + 2]!));
    const numberOf = (corner: number) => {
      if (!(corner < count)) throw new Error('A triangle refers to a vertex its mesh does not have.');
      return numbers[corner]!;
    };
    const sorted = new Uint32Array(triangleCount(mesh) * 3);
    for (let t = 0; t < sorted.length; t += 3) {
      let a = numberOf(mesh.index[t]!);
      let b = numberOf(mesh.index[t + 1]!);
      let c = numberOf(mesh.index[t + 2]!);
      if (a > b) [a, b] = [b, a];
      if (b > c) [b, c] = [c, b];
      if (a > b) [a, b] = [b, a];
      sorted[t] = a;
      sorted[t + 1] = b;
      sorted[t + 2] = c;
      keys.add(a, b, c);
    }
    return sorted;
  });
  return { meshes, triangles, keys };
}

/** A face and the triangles it covers (inclusive), clamped to its mesh. */
interface FaceRange {
  mesh: number;
  face: number;
  first: number;
  last: number;
}

/** The faces with a triangle that the other model does not have. */
function openFaces(model: IndexedModel, other: IndexedModel): FaceRange[] {
  const open: FaceRange[] = [];
  model.meshes.forEach((mesh, m) => {
    const sorted = model.triangles[m]!;
    const count = sorted.length / 3;
    mesh.faces.forEach((face, f) => {
      const first = Math.max(0, face.first);
      const last = Math.min(face.last, count - 1);
      for (let t = first; t <= last; t++) {
        if (!other.keys.has(sorted[t * 3]!, sorted[t * 3 + 1]!, sorted[t * 3 + 2]!)) {
          open.push({ mesh: m, face: f, first, last });
          return;
        }
      }
    });
  });
  return open;
}

/** The other model's surface, asked whether points lie within the tolerance of it. */
class Surface {
  private readonly bvh: MeshBVH | null;
  private readonly point = new Vector3();
  private readonly closest = new Vector3();
  private readonly triangle = new Triangle();
  private readonly hit: HitPointInfo = { point: new Vector3(), distance: 0, faceIndex: 0 };
  /** The triangle that answered the last point found on the surface; neighbouring points usually lie on it too. */
  private last = -1;

  constructor(
    meshes: readonly CompareMesh[],
    private readonly tolerance: number,
  ) {
    this.bvh = hierarchyOf(meshes);
  }

  has(x: number, y: number, z: number): boolean {
    const bvh = this.bvh;
    if (!bvh) return false;
    this.point.set(x, y, z);
    if (this.last >= 0) {
      const index = bvh.geometry.index!;
      const position = bvh.geometry.attributes.position as BufferAttribute;
      const t = this.last * 3;
      this.triangle.setFromAttributeAndIndices(position, index.getX(t), index.getX(t + 1), index.getX(t + 2));
      this.triangle.closestPointToPoint(this.point, this.closest);
      if (this.closest.distanceTo(this.point) <= this.tolerance) return true;
    }
    const hit = bvh.closestPointToPoint(this.point, this.hit, this.tolerance, this.tolerance);
    if (!hit || hit.distance > this.tolerance) return false;
    this.last = hit.faceIndex;
    return true;
  }
}

/** A bounding-volume hierarchy over all triangles of the model, merged into one geometry; none without triangles. */
function hierarchyOf(meshes: readonly CompareMesh[]): MeshBVH | null {
  const vertices = meshes.reduce((sum, mesh) => sum + vertexCount(mesh), 0);
  const triangles = meshes.reduce((sum, mesh) => sum + triangleCount(mesh), 0);
  if (triangles === 0) return null;
  const position = new Float32Array(vertices * 3);
  const index = new Uint32Array(triangles * 3);
  let base = 0;
  let at = 0;
  for (const mesh of meshes) {
    const count = vertexCount(mesh);
    position.set(mesh.position.subarray(0, count * 3), base * 3);
    const corners = triangleCount(mesh) * 3;
    for (let i = 0; i < corners; i++) index[at++] = mesh.index[i]! + base;
    base += count;
  }
  const geometry = new BufferGeometry();
  geometry.setAttribute('position', new BufferAttribute(position, 3));
  geometry.setIndex(new BufferAttribute(index, 1));
  return new MeshBVH(geometry);
}

/** One model's side of the compare: its faces still open, its changed faces, and the other model's surface. */
interface Side {
  model: IndexedModel;
  open: FaceRange[];
  changed: Set<FaceKey>;
  surface: Surface | null;
}

function cornersOf(mesh: CompareMesh, t: number): [Vec3, Vec3, Vec3] {
  const p = mesh.position;
  const at = (corner: number): Vec3 => {
    const v = mesh.index[t * 3 + corner]! * 3;
    return [p[v]!, p[v + 1]!, p[v + 2]!];
  };
  return [at(0), at(1), at(2)];
}

/** The corners (their answers remembered per mesh) and the centroid of every triangle of an open face must lie on the other model. */
function quickPass(side: Side): void {
  const surface = side.surface!;
  const answers = side.model.meshes.map((mesh) => new Uint8Array(vertexCount(mesh)));
  const UNKNOWN = 0;
  const ON = 1;
  const OFF = 2;
  side.open = side.open.filter(({ mesh: m, face, first, last }) => {
    const mesh = side.model.meshes[m]!;
    const known = answers[m]!;
    const p = mesh.position;
    const cornerOn = (corner: number) => {
      if (known[corner] === UNKNOWN) known[corner] = surface.has(p[corner * 3]!, p[corner * 3 + 1]!, p[corner * 3 + 2]!) ? ON : OFF;
      return known[corner] === ON;
    };
    for (let t = first; t <= last; t++) {
      const a = mesh.index[t * 3]!;
      const b = mesh.index[t * 3 + 1]!;
      const c = mesh.index[t * 3 + 2]!;
      const on =
        cornerOn(a) &&
        cornerOn(b) &&
        cornerOn(c) &&
        surface.has((p[a * 3]! + p[b * 3]! + p[c * 3]!) / 3, (p[a * 3 + 1]! + p[b * 3 + 1]! + p[c * 3 + 1]!) / 3, (p[a * 3 + 2]! + p[b * 3 + 2]! + p[c * 3 + 2]!) / 3);
      if (!on) {
        side.changed.add(faceKey(m, face));
        return false;
      }
    }
    return true;
  });
}

/** The spacing at which the sample points number at most `cap`; `count` gives their number at a spacing. */
export function sampleSpacing(count: (spacing: number) => number, cap: number): number {
  let spacing = FIRST_SAMPLE_SPACING;
  let points = count(spacing);
  while (points > cap) {
    spacing *= Math.max(1.25, Math.sqrt(points / Math.max(1, cap)));
    points = count(spacing);
  }
  return spacing;
}

const minus = (a: Vec3, b: Vec3): Vec3 => [a[0] - b[0], a[1] - b[1], a[2] - b[2]];
const lengthSq = (a: Vec3) => a[0] * a[0] + a[1] * a[1] + a[2] * a[2];

/** The triangle's rows of samples: its corners turned so that AB is the longest edge, |AB|, and the number of rows. */
function sampleRows(a: Vec3, b: Vec3, c: Vec3, spacing: number): { a: Vec3; b: Vec3; c: Vec3; base: number; rows: number } {
  const ab = lengthSq(minus(b, a));
  const bc = lengthSq(minus(c, b));
  const ca = lengthSq(minus(a, c));
  if (!(ab >= bc && ab >= ca)) [a, b, c] = bc >= ca ? [b, c, a] : [c, a, b];
  const u = minus(b, a);
  const v = minus(c, a);
  const base = Math.sqrt(lengthSq(u));
  const cross: Vec3 = [u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]];
  const height = base === 0 ? 0 : Math.sqrt(lengthSq(cross)) / base;
  return { a, b, c, base, rows: Math.max(1, Math.ceil(height / spacing)) };
}

const rowPoints = (base: number, s: number, spacing: number) => Math.max(1, Math.ceil(((1 - s) * base) / spacing));

/** How many sample points the triangle has at the spacing. */
export function sampleCount(a: Vec3, b: Vec3, c: Vec3, spacing: number): number {
  const { base, rows } = sampleRows(a, b, c, spacing);
  // Each row has n + 1 points; the first leaves out its two ends, the corners A and B.
  let count = -2;
  for (let k = 0; k < rows; k++) count += rowPoints(base, k / rows, spacing) + 1;
  return count;
}

/**
 * Visits the triangle's sample points at the spacing, row by row from the longest edge towards
 * the opposite corner (which is never a sample), until `visit` says no; false when it did.
 */
export function everySample(a0: Vec3, b0: Vec3, c0: Vec3, spacing: number, visit: (x: number, y: number, z: number) => boolean): boolean {
  const { a, b, c, base, rows } = sampleRows(a0, b0, c0, spacing);
  const ab = minus(b, a);
  const ac = minus(c, a);
  for (let k = 0; k < rows; k++) {
    const s = k / rows;
    const n = rowPoints(base, s, spacing);
    for (let r = 0; r <= n; r++) {
      if (k === 0 && (r === 0 || r === n)) continue;
      const w = (r / n) * (1 - s);
      if (!visit(a[0] + s * ac[0] + w * ab[0], a[1] + s * ac[1] + w * ab[1], a[2] + s * ac[2] + w * ab[2])) return false;
    }
  }
  return true;
}

function countSamples(side: Side, spacing: number): number {
  let count = 0;
  for (const { mesh: m, first, last } of side.open) {
    const mesh = side.model.meshes[m]!;
    for (let t = first; t <= last; t++) count += sampleCount(...cornersOf(mesh, t), spacing);
  }
  return count;
}

/** A face still open is changed at its first sample point that lies on no surface of the other model. */
function samplingPass(side: Side, spacing: number): void {
  const surface = side.surface!;
  const on = (x: number, y: number, z: number) => surface.has(x, y, z);
  for (const { mesh: m, face, first, last } of side.open) {
    const mesh = side.model.meshes[m]!;
    for (let t = first; t <= last; t++) {
      if (!everySample(...cornersOf(mesh, t), spacing, on)) {
        side.changed.add(faceKey(m, face));
        break;
      }
    }
  }
  side.open = [];
}

/** The faces of each model that differ from the other model by more than the tolerance; `left` is the older model. */
export function compareMeshFaces(
  left: readonly CompareMesh[],
  right: readonly CompareMesh[],
  tolerance = COMPARE_TOLERANCE,
  cap = SAMPLE_CAP,
): { left: Set<FaceKey>; right: Set<FaceKey> } {
  const vertices = new TripleTable([...left, ...right].reduce((sum, mesh) => sum + vertexCount(mesh), 0));
  const older = indexModel(left, vertices);
  const newer = indexModel(right, vertices);
  const sides = [older, newer].map((model, i): Side => {
    const other = i === 0 ? newer : older;
    const open = openFaces(model, other);
    return { model, open, changed: new Set(), surface: open.length > 0 ? new Surface(other.meshes, tolerance) : null };
  });
  for (const side of sides) if (side.surface) quickPass(side);
  const spacing = sampleSpacing((d) => sides.reduce((sum, side) => sum + countSamples(side, d), 0), cap);
  for (const side of sides) if (side.surface) samplingPass(side, spacing);
  return { left: sides[0]!.changed, right: sides[1]!.changed };
}

function bounds(meshes: readonly CompareMesh[]): { min: Vec3; max: Vec3 } | null {
  const min: Vec3 = [Infinity, Infinity, Infinity];
  const max: Vec3 = [-Infinity, -Infinity, -Infinity];
  let any = false;
  for (const mesh of meshes) {
    const p = mesh.position;
    for (let i = 0; i + 2 < p.length; i += 3) {
      any = true;
      for (let axis = 0; axis < 3; axis++) {
        min[axis] = Math.min(min[axis]!, p[i + axis]!);
        max[axis] = Math.max(max[axis]!, p[i + axis]!);
      }
    }
  }
  return any ? { min, max } : null;
}

/** The model's volume (from the signed volumes of its triangles, per mesh) and the size of its bounding box. */
export function modelNumbers(meshes: readonly CompareMesh[]): ModelNumbers {
  let volume = 0;
  for (const mesh of meshes) {
    if (vertexCount(mesh) === 0) continue;
    const p = mesh.position;
    const o: Vec3 = [p[0]!, p[1]!, p[2]!];
    let sum = 0;
    for (let t = 0; t < triangleCount(mesh); t++) {
      const [a, b, c] = cornersOf(mesh, t).map((corner) => minus(corner, o)) as [Vec3, Vec3, Vec3];
      sum += a[0] * (b[1] * c[2] - b[2] * c[1]) - a[1] * (b[0] * c[2] - b[2] * c[0]) + a[2] * (b[0] * c[1] - b[1] * c[0]);
    }
    volume += Math.abs(sum) / 6;
  }
  const box = bounds(meshes);
  return { volume, size: box ? [box.max[0] - box.min[0], box.max[1] - box.min[1], box.max[2] - box.min[2]] : [0, 0, 0] };
}

/** The worker's answer to one request; any failure is answered as an error. */
export function answerMeshCompare(request: MeshCompareRequest): MeshCompareResult {
  try {
    const { left, right } = request;
    const changed = compareMeshFaces(left, right);
    return { ok: true, ...changed, numbers: { left: modelNumbers(left), right: modelNumbers(right) }, frame: bounds([...left, ...right]) };
  } catch (error) {
    return { ok: false, error: error instanceof Error ? error.message : String(error) };
  }
}
