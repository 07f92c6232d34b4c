// The STEP worker's work, over OpenCASCADE compiled to WebAssembly (occt-import-js): read a STEP
// file and tessellate it into meshes. The module is loaded by the caller (the worker entry in a
// browser, a test in Node), so this file runs in both.
import { featureEdges } from './stepEdges';
import type { Rgb, StepFace, StepMesh, StepWorkerReply, StepWorkerRequest } from './stepProtocol';

/** The reader's parameters, as occt-import-js names them. */
export interface OcctParams {
  linearUnit: 'millimeter';
  linearDeflectionType: 'bounding_box_ratio' | 'absolute_value';
  linearDeflection: number;
  angularDeflection: number;
}

/** A mesh of the reader's result; arrays may come from another realm, so only their items are read. */
export interface OcctMesh {
  name?: string;
  color?: ArrayLike<number>;
  brep_faces?: ArrayLike<{ first: number; last: number; color?: ArrayLike<number> | null }>;
  attributes: { position: { array: ArrayLike<number> }; normal?: { array: ArrayLike<number> } };
  index: { array: ArrayLike<number> };
}

export interface OcctModule {
  ReadStepFile(content: Uint8Array, params: OcctParams | null): { success: boolean; meshes?: ArrayLike<OcctMesh> };
}

export interface StepAnswer {
  reply: StepWorkerReply;
  transfer: ArrayBuffer[];
}

export const STEP_UNREADABLE = 'The STEP file could not be read.';

/** The reader's parameters for a request: 0.001 of the model's size unless a deflection is given. */
export function occtParams(deflection?: number): OcctParams {
  return deflection === undefined
    ? { linearUnit: 'millimeter', linearDeflectionType: 'bounding_box_ratio', linearDeflection: 0.001, angularDeflection: 0.5 }
    : { linearUnit: 'millimeter', linearDeflectionType: 'absolute_value', linearDeflection: deflection, angularDeflection: 0.5 };
}

const rgb = (color: ArrayLike<number> | null | undefined): Rgb | null => (color ? [Number(color[0]), Number(color[1]), Number(color[2])] : null);

function toStepMesh(mesh: OcctMesh): StepMesh {
  const faces: StepFace[] = Array.from(mesh.brep_faces ?? [], (face) => ({ first: face.first, last: face.last, color: rgb(face.color) }));
  const normal = mesh.attributes.normal;
  const position = Float32Array.from(mesh.attributes.position.array);
  const index = Uint32Array.from(mesh.index.array);
  return {
    name: mesh.name ?? '',
    color: rgb(mesh.color),
    position,
    normal: normal ? Float32Array.from(normal.array) : null,
    index,
    faces,
    edges: featureEdges(position, index),
  };
}

/**
 * The request handler of one worker: the module is started on the first request and kept for the
 * later ones. A file that cannot be read, and any failure on the way, is answered as an error.
 */
export function createStepReader(load: () => Promise<OcctModule>): (request: StepWorkerRequest) => Promise<StepAnswer> {
  let module: Promise<OcctModule> | undefined;
  return async (request) => {
    try {
      const occt = await (module ??= load());
      const result = occt.ReadStepFile(new Uint8Array(request.data), occtParams(request.deflection));
      if (!result.success) return failed(STEP_UNREADABLE);
      const meshes = Array.from(result.meshes ?? [], toStepMesh);
      const transfer = meshes.flatMap((mesh) => [mesh.position.buffer, mesh.index.buffer, mesh.edges.buffer, ...(mesh.normal ? [mesh.normal.buffer] : [])]);
      return { reply: { ok: true, meshes }, transfer: transfer as ArrayBuffer[] };
    } catch (error) {
      return failed(error instanceof Error ? error.message : String(error));
    }
  };
}

const failed = (error: string): StepAnswer => ({ reply: { ok: false, error }, transfer: [] });
