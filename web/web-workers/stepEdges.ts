// The feature edges of a model's mesh, found where it is read: three's edge finder over the
// mesh's triangles, whose line segments then cross to the page as one transferred buffer. On
// the page it held the window for most of a second on a model of 55,000 triangles.
import { BufferAttribute, BufferGeometry, EdgesGeometry } from 'three';

/** Edges are drawn where neighbouring faces meet at this angle or more, in degrees. */
export const EDGE_ANGLE = 20;

/** The segments (two x, y, z points each) where the triangles meet at EDGE_ANGLE or more, and the mesh's open borders. */
export function featureEdges(position: Float32Array, index: Uint32Array): Float32Array {
  const geometry = new BufferGeometry();
  geometry.setAttribute('position', new BufferAttribute(position, 3));
  geometry.setIndex(new BufferAttribute(index, 1));
  const edges = new EdgesGeometry(geometry, EDGE_ANGLE);
  const segments = edges.getAttribute('position').array as Float32Array;
  edges.dispose();
  geometry.dispose();
  return segments;
}
