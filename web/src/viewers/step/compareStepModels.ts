// Two versions of a STEP model, tessellated alike and compared face by face.
import type { MeshCompareAnswer } from '../../../web-workers/meshCompareProtocol';
import type { StepMesh } from '../../../web-workers/stepProtocol';
import type { FaceKey } from './stepPaint';
import { runMeshCompare } from './meshCompareWorker';
import { runStepWorker } from './stepWorker';

/** The tessellation's absolute deflection for a compare, millimetres: fine against the compare's tolerance. */
export const COMPARE_DEFLECTION = 0.02;

export interface StepComparison {
  meshes: { left: StepMesh[]; right: StepMesh[] };
  changed: { left: Set<FaceKey>; right: Set<FaceKey> };
  numbers: MeshCompareAnswer['numbers'];
  frame: MeshCompareAnswer['frame'];
}

const stripped = (meshes: readonly StepMesh[]) => meshes.map(({ position, index, faces }) => ({ position, index, faces }));

/** Compares the older model with the newer; the two are read one after the other in the shared STEP worker. */
export async function compareStepModels(older: Uint8Array, newer: Uint8Array, signal: AbortSignal): Promise<StepComparison> {
  const [left, right] = await Promise.all([runStepWorker(older, signal, COMPARE_DEFLECTION), runStepWorker(newer, signal, COMPARE_DEFLECTION)]);
  const { left: changedLeft, right: changedRight, numbers, frame } = await runMeshCompare({ left: stripped(left), right: stripped(right) }, signal);
  return { meshes: { left, right }, changed: { left: changedLeft, right: changedRight }, numbers, frame };
}
