import { describe, expect, test } from 'vitest';
import type { StepMesh } from '../../../web-workers/stepProtocol';
import { faceKey, meshPaint, MODEL_COLOR, UNCHANGED_COLOR, type FaceKey } from './stepPaint';

const mesh = (color: StepMesh['color'], faceColors: StepMesh['color'][]): StepMesh => ({
  name: '',
  color,
  position: new Float32Array(0),
  normal: null,
  index: new Uint32Array(faceColors.length * 6),
  faces: faceColors.map((c, f) => ({ first: f * 2, last: f * 2 + 1, color: c })),
  edges: new Float32Array(0),
});
const RED = [1, 0, 0] as const;

describe('painting a model', () => {
  test.each<[string, StepMesh, ReadonlyMap<FaceKey, number> | undefined, number[], number[] | null]>([
    ['a file without colours is drawn in the model colour', mesh(null, [null, null, null]), undefined, [MODEL_COLOR], null],
    ["a mesh's own colour is its faces' colour", mesh([0, 0.5, 1], [null, null]), undefined, [0x0080ff], null],
    ['a coloured face keeps its colour', mesh(null, [null, [...RED], null]), undefined, [MODEL_COLOR, 0xff0000], [0, 1, 0]],
    ['in a compare an unlisted face is the unchanged colour, even when the file colours it', mesh([0, 1, 0], [[...RED], null]), new Map(), [UNCHANGED_COLOR], null],
    ['in a compare a listed face takes its colour', mesh(null, [[...RED], null, null]), new Map([[faceKey(2, 2), 0x00ff00]]), [UNCHANGED_COLOR, 0x00ff00], [0, 0, 1]],
  ])('%s', (_, source, faceColors, colors, materials) => {
    const paint = meshPaint(source, 2, faceColors);
    expect(paint.colors).toEqual(colors);
    expect(paint.groups?.map((group) => group.material) ?? null).toEqual(materials);
  });

  test("a face's group holds its own triangles", () => {
    const source = mesh(null, [null, [...RED]]);
    source.faces = [
      { first: 0, last: 4, color: null },
      { first: 5, last: 5, color: [...RED] },
    ];
    expect(meshPaint(source, 0).groups).toEqual([
      { start: 0, count: 15, material: 0 },
      { start: 15, count: 3, material: 1 },
    ]);
  });
});
