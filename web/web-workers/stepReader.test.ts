// The STEP worker's reader over the real OpenCASCADE module, in Node, on models written here.
import { beforeAll, describe, expect, it, vi } from 'vitest';
import { meshVolume } from '../tests/meshVolume';
import { loadOcct } from '../tests/occtModule';
import { BOX, BOX_MOVED, BOX_OTHER_DESCRIPTION, COLOURED_BOX, GARBAGE, PLATE_WITH_HOLE, RED, TWO_BOXES, stepBytes } from '../tests/stepFixtures';
import { prismFaceCount, prismVolume, type StepModel } from '../tests/stepWriter';
import type { StepMesh, StepWorkerReply } from './stepProtocol';
import { createStepReader, STEP_UNREADABLE, type OcctModule } from './stepReader';

let occt: OcctModule;
beforeAll(async () => {
  occt = await loadOcct();
}, 60_000);

const read = (bytes: Uint8Array, deflection?: number) => createStepReader(async () => occt)({ data: bytes.slice().buffer, deflection });
const meshesOf = (reply: StepWorkerReply): StepMesh[] => {
  if (!reply.ok) throw new Error(reply.error);
  return reply.meshes;
};

function bounds({ position }: StepMesh): { min: number[]; max: number[] } {
  const min = [Infinity, Infinity, Infinity];
  const max = [-Infinity, -Infinity, -Infinity];
  position.forEach((value, i) => {
    min[i % 3] = Math.min(min[i % 3]!, value);
    max[i % 3] = Math.max(max[i % 3]!, value);
  });
  return { min, max };
}

describe('reading STEP models', () => {
  it.each<[string, StepModel, { min: number[]; max: number[] }[]]>([
    ['a box', BOX, [{ min: [0, 0, 0], max: [40, 20, 10] }]],
    ['the box with another file description', BOX_OTHER_DESCRIPTION, [{ min: [0, 0, 0], max: [40, 20, 10] }]],
    ['the box moved by 0.01 mm', BOX_MOVED, [{ min: [0.01, 0, 0], max: [40.01, 20, 10] }]],
    ['a plate with a hole through it', PLATE_WITH_HOLE, [{ min: [0, 0, 0], max: [100, 50, 3] }]],
    ['two boxes', TWO_BOXES, [{ min: [0, 0, 0], max: [10, 10, 10] }, { min: [20, 0, 0], max: [25, 5, 5] }]],
  ])('%s: one closed mesh per solid, its faces covering its triangles in order', async (_, model, boxes) => {
    const { reply, transfer } = await read(stepBytes(model));
    const meshes = meshesOf(reply);
    expect(meshes).toHaveLength(model.solids.length);
    meshes.forEach((mesh, i) => {
      const solid = model.solids[i]!;
      expect(meshVolume(mesh)).toBeCloseTo(prismVolume(solid), 3);
      const box = bounds(mesh);
      box.min.forEach((value, axis) => expect(value).toBeCloseTo(boxes[i]!.min[axis]!, 4));
      box.max.forEach((value, axis) => expect(value).toBeCloseTo(boxes[i]!.max[axis]!, 4));
      expect(mesh.normal).toHaveLength(mesh.position.length);
      expect(mesh.faces).toHaveLength(prismFaceCount(solid));
      mesh.faces.forEach((face, f) => expect(face.first).toBe(f === 0 ? 0 : mesh.faces[f - 1]!.last + 1));
      expect(mesh.faces.at(-1)!.last).toBe(mesh.index.length / 3 - 1);
      expect(Math.max(...mesh.index)).toBeLessThan(mesh.position.length / 3);
      // The feature edges, found in the worker: a prism's bottom, top and upright edges, no diagonals.
      const corners = solid.outline.length + (solid.holes ?? []).reduce((sum, hole) => sum + hole.length, 0);
      expect(mesh.edges).toHaveLength(3 * corners * 2 * 3);
    });
    // Every array crosses back without a copy.
    expect(transfer).toHaveLength(meshes.length * 4);
    expect(new Set(transfer)).toEqual(new Set(meshes.flatMap((mesh) => [mesh.position.buffer, mesh.index.buffer, mesh.normal!.buffer, mesh.edges.buffer])));
  });

  it('keeps the colour of a coloured face and gives the others none', async () => {
    const [mesh] = meshesOf((await read(stepBytes(COLOURED_BOX))).reply);
    expect(mesh!.color).toBeNull();
    expect(mesh!.faces.map((face) => face.color)).toEqual([null, RED, null, null, null, null]);
    expect(mesh!.name).toBe('box');
  });

  it('answers bytes that are no STEP file with the reader\'s error', async () => {
    expect((await read(GARBAGE)).reply).toEqual({ ok: false, error: STEP_UNREADABLE });
    expect((await read(new Uint8Array(0))).reply).toEqual({ ok: false, error: STEP_UNREADABLE });
  });
});

describe('the worker\'s module', () => {
  it('is started once and kept for later requests', async () => {
    const load = vi.fn(async () => occt);
    const reader = createStepReader(load);
    await reader({ data: stepBytes(BOX).buffer as ArrayBuffer });
    await reader({ data: stepBytes(BOX).buffer as ArrayBuffer, deflection: 0.1 });
    expect(load).toHaveBeenCalledTimes(1);
  });

  it('answers a module that cannot start, or a reader that throws, with the failure\'s text', async () => {
    const cannotStart = createStepReader(() => Promise.reject(new Error('no WebAssembly here')));
    expect((await cannotStart({ data: new ArrayBuffer(8) })).reply).toEqual({ ok: false, error: 'no WebAssembly here' });
    const throwing = createStepReader(async () => ({
      ReadStepFile: () => {
        throw new Error('memory access out of bounds');
      },
    }));
    expect((await throwing({ data: new ArrayBuffer(8) })).reply).toEqual({ ok: false, error: 'memory access out of bounds' });
  });
});
