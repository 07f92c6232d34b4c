// The face-by-face compare over models read by the real OpenCASCADE module, in Node.
import { beforeAll, describe, expect, it } from 'vitest';
import { loadOcct } from '../tests/occtModule';
import { BOX, BOX_MOVED, BOX_OTHER_DESCRIPTION, PLATE, PLATE_DRILLED, stepBytes } from '../tests/stepFixtures';
import type { StepModel } from '../tests/stepWriter';
import type { CompareMesh } from './meshCompareProtocol';
import { answerMeshCompare } from './meshCompare';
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

describe('comparing two models face by face', () => {
  it.each<[string, StepModel, StepModel, string[], string[]]>([
    ['the same box in a file with another header', BOX, BOX_OTHER_DESCRIPTION, [], []],
    ['the box moved by 0.01 mm', BOX, BOX_MOVED, [], []],
    ['a plate and the plate with a hole', PLATE, PLATE_DRILLED, ['0:0', '0:1'], ['0:6', '0:7', '0:8', '0:9']],
  ])('%s', async (_, older, newer, left, right) => {
    const result = answerMeshCompare({ left: await meshesOf(older), right: await meshesOf(newer) });
    if (!result.ok) throw new Error(result.error);
    expect([...result.left].sort()).toEqual(left);
    expect([...result.right].sort()).toEqual(right);
  });
});
