// The messages between the page and the STEP worker, and the meshes they carry.

export type Rgb = [number, number, number];

export interface StepWorkerRequest {
  /** A copy of the STEP file's bytes, transferred. */
  data: ArrayBuffer;
  /** The tessellation's absolute linear deflection in millimetres; absent: 0.001 of the model's size. */
  deflection?: number;
}

/** One face of the model's boundary representation: a range of its mesh's triangles. */
export interface StepFace {
  /** Triangle numbers, inclusive. */
  first: number;
  last: number;
  /** Components 0 … 1; null when the file gives none. */
  color: Rgb | null;
}

export interface StepMesh {
  /** Empty when the file gives none. */
  name: string;
  color: Rgb | null;
  /** x, y, z per vertex, in millimetres. */
  position: Float32Array;
  normal: Float32Array | null;
  /** Three vertex indices per triangle. */
  index: Uint32Array;
  faces: StepFace[];
  /**
   * The feature edges as line segments (two x, y, z points each), where neighbouring triangles
   * meet at the edge angle or more: found by the worker, so that the page only draws them.
   */
  edges: Float32Array;
}

export type StepWorkerReply = { ok: true; meshes: StepMesh[] } | { ok: false; error: string };
