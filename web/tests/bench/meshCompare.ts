// Reports the model compare's time in Node: the plate against the plate with a hole; a grid of
// 841 boxes (5,046 faces) against a copy with one box taller; a perforated sheet of 2,006 faces
// against a copy with one hole 1 mm wider, whose large faces with holes all go through the
// surface queries. Tessellation (at the compare's 0.02 mm) and the face-by-face compare are timed
// apart. It measures and reports; it asserts nothing.
//
//   cd web && npx tsx tests/bench/meshCompare.ts
import { performance } from 'node:perf_hooks';
import { COMPARE_DEFLECTION } from '../../src/viewers/step/compareStepModels';
import type { CompareMesh } from '../../web-workers/meshCompareProtocol';
import { answerMeshCompare } from '../../web-workers/meshCompare';
import { createStepReader } from '../../web-workers/stepReader';
import { loadOcct } from '../occtModule';
import { boxGrid, PLATE, PLATE_DRILLED, perforatedPlate, stepBytes } from '../stepFixtures';
import type { StepModel } from '../stepWriter';

const RUNS = 5;
const read = createStepReader(loadOcct);

async function tessellate(model: StepModel): Promise<CompareMesh[]> {
  const { reply } = await read({ data: stepBytes(model).slice().buffer, deflection: COMPARE_DEFLECTION });
  if (!reply.ok) throw new Error(reply.error);
  return reply.meshes.map(({ position, index, faces }) => ({ position, index, faces }));
}

const median = (values: number[]) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)]!;

async function measure(name: string, older: StepModel, newer: StepModel): Promise<void> {
  const started = performance.now();
  const left = await tessellate(older);
  const right = await tessellate(newer);
  const tessellation = performance.now() - started;
  const times: number[] = [];
  let changed = '';
  for (let run = 0; run < RUNS; run++) {
    const start = performance.now();
    const result = answerMeshCompare({ left, right });
    times.push(performance.now() - start);
    if (!result.ok) throw new Error(result.error);
    changed = `${result.left.size} + ${result.right.size} changed faces`;
  }
  const faces = (meshes: CompareMesh[]) => meshes.reduce((sum, mesh) => sum + mesh.faces.length, 0);
  const triangles = (meshes: CompareMesh[]) => meshes.reduce((sum, mesh) => sum + mesh.index.length / 3, 0);
  console.log(`  ${name}: ${faces(left)} / ${faces(right)} faces, ${triangles(left)} / ${triangles(right)} triangles, ${changed}`);
  console.log(`    tessellation of both ${tessellation.toFixed(0)} ms; compare median ${median(times).toFixed(1)} ms, fastest ${Math.min(...times).toFixed(1)} ms of ${RUNS}`);
}

console.log('Model compare in Node (tolerance 0.05 mm, deflection 0.02 mm)');
await measure('plate 100 × 60 × 3 against the plate with a 20 × 20 hole', PLATE, PLATE_DRILLED);
await measure('841 boxes against the grid with one box taller', boxGrid(29), boxGrid(29, 420));
await measure('perforated sheet against the sheet with one hole wider', perforatedPlate(), perforatedPlate(25, 20, [0, 0]));
