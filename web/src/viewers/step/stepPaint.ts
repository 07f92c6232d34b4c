// The colours a model is painted in: the file's own, or, in a compare, the compare's per face.
import type { Rgb, StepMesh } from '../../../web-workers/stepProtocol';

/** One face of a model: its mesh's index and the face's index in that mesh, joined by a colon. */
export type FaceKey = `${number}:${number}`;

export const faceKey = (mesh: number, face: number): FaceKey => `${mesh}:${face}`;

/** A model whose file gives no colours. */
export const MODEL_COLOR = 0xb7c3cf;
/** Faces a compare does not name. */
export const UNCHANGED_COLOR = 0xb4b9be;

/** How one mesh is painted: its colours, and the triangles of each (none: all in the first). */
export interface MeshPaint {
  colors: number[];
  groups: { start: number; count: number; material: number }[] | null;
}

const hex = ([r, g, b]: Rgb) => (Math.round(r * 255) << 16) | (Math.round(g * 255) << 8) | Math.round(b * 255);

/**
 * The paint of mesh `index`. Without `faceColors` a face keeps its own colour, else its mesh's,
 * else the model colour; with them, a face takes its entry, and any other face the unchanged
 * colour, whatever the file says.
 */
export function meshPaint(mesh: StepMesh, index: number, faceColors?: ReadonlyMap<FaceKey, number>): MeshPaint {
  const base = faceColors ? UNCHANGED_COLOR : mesh.color ? hex(mesh.color) : MODEL_COLOR;
  const colorOf = mesh.faces.map((face, f) => faceColors?.get(faceKey(index, f)) ?? (!faceColors && face.color ? hex(face.color) : base));
  if (colorOf.every((color) => color === base)) return { colors: [base], groups: null };
  const colors = [...new Set(colorOf)];
  const groups = mesh.faces.map((face, f) => ({ start: face.first * 3, count: (face.last - face.first + 1) * 3, material: colors.indexOf(colorOf[f]!) }));
  return { colors, groups };
}
