// The face-by-face compare: over models read by the real OpenCASCADE module, in Node, and over
// small hand-made meshes where exact positions matter.
import { beforeAll, describe, expect, it } from 'vitest';
import { loadOcct } from '../tests/occtModule';
import { BOX, BOX_MOVED, BOX_OTHER_DESCRIPTION, PLATE, PLATE_DRILLED, stepBytes } from '../tests/stepFixtures';
import type { StepModel } from '../tests/stepWriter';
import type { CompareMesh, MeshCompareRequest, Vec3 } from './meshCompareProtocol';
import { answerMeshCompare, compareMeshFaces, everySample, sampleCount, sampleSpacing } from './meshCompare';
import { createStepReader, type OcctModule } from './stepReader';

let occt: OcctModule;
beforeAll(async () => {
  occt = await loadOcct();
}, 60_000);

async function meshesOf(model: StepModel): Promise<CompareMesh[]> {
  const { reply } = await createStepReader(async () => occt)({ data: stepBytes(model).slice().buffer, deflection: 0.02 });
  if (!reply.ok) throw new Error(reply.error);
  return reply.meshes.map(({ position, index, faces }) => ({ position, index, faces }));
}

const sorted = (faces: Iterable<string>) => [...faces].sort();

describe('comparing two STEP models face by face', () => {
  it.each<[string, StepModel, StepModel | null, string[], string[]]>([
    ['the same box in a file with another header', BOX, BOX_OTHER_DESCRIPTION, [], []],
    ['the box moved by 0.01 mm: every face within the tolerance', BOX, BOX_MOVED, [], []],
    // The plate's bottom and top lose the hole's area; the newer side gains its four walls.
    ['a plate and the plate with a hole', PLATE, PLATE_DRILLED, ['0:0', '0:1'], ['0:6', '0:7', '0:8', '0:9']],
    ['the drilled plate and the plain one', PLATE_DRILLED, PLATE, ['0:6', '0:7', '0:8', '0:9'], ['0:0', '0:1']],
    ['a box and an empty model', BOX, null, ['0:0', '0:1', '0:2', '0:3', '0:4', '0:5'], []],
  ])('%s', async (_, older, newer, left, right) => {
    const result = answerMeshCompare({ left: await meshesOf(older), right: newer ? await meshesOf(newer) : [] });
    if (!result.ok) throw new Error(result.error);
    expect(sorted(result.left)).toEqual(left);
    expect(sorted(result.right)).toEqual(right);
  });

  it('gives each model its volume and size, and the frame of both', async () => {
    const result = answerMeshCompare({ left: await meshesOf(PLATE), right: await meshesOf(PLATE_DRILLED) });
    if (!result.ok) throw new Error(result.error);
    expect(result.numbers.left.volume).toBeCloseTo(18_000, 1);
    expect(result.numbers.right.volume).toBeCloseTo(16_800, 1);
    for (const { size } of [result.numbers.left, result.numbers.right]) size.forEach((value, axis) => expect(value).toBeCloseTo([100, 60, 3][axis]!, 4));
    expect(result.frame).toEqual({ min: [0, 0, 0], max: [100, 60, 3] });

    const alone = answerMeshCompare({ left: [], right: await meshesOf(BOX_MOVED) });
    if (!alone.ok) throw new Error(alone.error);
    expect(alone.numbers.left).toEqual({ volume: 0, size: [0, 0, 0] });
    expect(alone.frame!.min[0]).toBeCloseTo(0.01, 5);
    expect(answerMeshCompare({ left: [], right: [] })).toMatchObject({ ok: true, frame: null });
  });
});

/** One face of two triangles over the unit square at z = 0, with the given corner coordinates. */
function square(corners: number[], index = [0, 1, 2, 0, 2, 3], faces = [{ first: 0, last: 1, color: null }]): CompareMesh {
  return { position: new Float32Array(corners), index: new Uint32Array(index), faces };
}
const SQUARE = [0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0];
const nextUp = (value: number) => {
  const bits = new Uint32Array(new Float32Array([value]).buffer);
  bits[0]! += 1;
  return new Float32Array(bits.buffer)[0]!;
};

describe('exact triangle matching', () => {
  // Below zero nothing lies on the other surface, so a face changes exactly when one of its
  // triangles has no twin at the same positions in the other model.
  const NOTHING_CLOSE = -1;
  it.each<[string, CompareMesh, boolean]>([
    ['the same square', square(SQUARE), false],
    ['negative zero for zero', square(SQUARE.map((value) => (value === 0 ? -0 : value))), false],
    ['its triangles with their corners in another order', square(SQUARE, [2, 0, 1, 3, 2, 0]), false],
    ['its vertices listed in another order', square([1, 1, 0, 0, 0, 0, 1, 0, 0, 0, 1, 0], [1, 2, 0, 1, 0, 3]), false],
    ['a trailing incomplete group of indices', square(SQUARE, [0, 1, 2, 0, 2, 3, 1, 2]), false],
    ['a face range beyond the triangles', square(SQUARE, undefined, [{ first: -3, last: 9, color: null }]), false],
    ['a corner one float step away', square(SQUARE.map((value, i) => (i === 7 ? nextUp(value) : value))), true],
  ])('%s', (_, newer, changes) => {
    const result = compareMeshFaces([square(SQUARE)], [newer], NOTHING_CLOSE);
    expect(result.left.size > 0).toBe(changes);
    expect(result.right.size > 0).toBe(changes);
  });

  it('a triangle that refers to a missing vertex, or a request without models, is answered as an error', () => {
    expect(answerMeshCompare({ left: [square(SQUARE, [0, 1, 7])], right: [] })).toEqual({ ok: false, error: 'A triangle refers to a vertex its mesh does not have.' });
    expect(answerMeshCompare({} as MeshCompareRequest)).toMatchObject({ ok: false, error: expect.any(String) });
  });
});

describe('sample points', () => {
  const points = (a: Vec3, b: Vec3, c: Vec3, spacing: number) => {
    const seen: number[][] = [];
    everySample(a, b, c, spacing, (x, y, z) => seen.push([x, y, z]) > 0);
    return seen;
  };

  it.each<[string, Vec3, Vec3, Vec3]>([
    ['the longest edge first', [0, 0, 0], [2, 0, 0], [1, 1, 0]],
    ['the corners turned until it is', [1, 1, 0], [0, 0, 0], [2, 0, 0]],
    ['the other way round', [2, 0, 0], [1, 1, 0], [0, 0, 0]],
  ])('run in rows along the longest edge, leaving out the corners: %s', (_, a, b, c) => {
    const expected = [
      [0.5, 0, 0],
      [1, 0, 0],
      [1.5, 0, 0],
      [0.5, 0.5, 0],
      [1, 0.5, 0],
      [1.5, 0.5, 0],
    ];
    expect(points(a, b, c, 0.5)).toEqual(expected);
    expect(sampleCount(a, b, c, 0.5)).toBe(expected.length);
  });

  it('a triangle without area has none, and a point off the surface ends the visit', () => {
    expect(points([1, 1, 1], [1, 1, 1], [1, 1, 1], 0.5)).toEqual([]);
    let visited = 0;
    expect(everySample([0, 0, 0], [2, 0, 0], [1, 1, 0], 0.5, () => ++visited < 2)).toBe(false);
    expect(visited).toBe(2);
  });

  it.each<[string, number, number, number]>([
    ['under the cap: the first spacing', 100, 1000, 0.5],
    ['far over it: grown by the square root of the excess', 1000, 100, 0.5 * Math.sqrt(40)],
    ['just over it: grown by at least a quarter', 120, 400, 0.625],
  ])('spacing %s', (_, area, cap, spacing) => {
    expect(sampleSpacing((d) => area / (d * d), cap)).toBeCloseTo(spacing, 9);
  });
});
