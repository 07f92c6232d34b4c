// The messages between the page and the mesh compare worker.
import type { FaceKey } from '../src/viewers/step/stepPaint';
import type { StepMesh } from './stepProtocol';

/** What the compare needs of a mesh: its triangles and the faces that group them. */
export type CompareMesh = Pick<StepMesh, 'position' | 'index' | 'faces'>;

export interface MeshCompareRequest {
  /** The older model. */
  left: CompareMesh[];
  /** The newer model. */
  right: CompareMesh[];
}

export type Vec3 = [number, number, number];

export interface ModelNumbers {
  /** mm³. */
  volume: number;
  /** The bounding box's extents in millimetres; zeros for a model without vertices. */
  size: Vec3;
}

export interface MeshCompareAnswer {
  ok: true;
  /** The older model's changed faces. */
  left: Set<FaceKey>;
  /** The newer model's changed faces. */
  right: Set<FaceKey>;
  numbers: { left: ModelNumbers; right: ModelNumbers };
  /** The bounding box of both models together; null when they hold no vertex. */
  frame: { min: Vec3; max: Vec3 } | null;
}

export type MeshCompareResult = MeshCompareAnswer | { ok: false; error: string };
