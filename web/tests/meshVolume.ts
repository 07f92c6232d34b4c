// The volume a triangle mesh encloses, for checks of read models.
import type { StepMesh } from '../web-workers/stepProtocol';

/** The volume the triangles enclose: positive when they are closed and face outwards. */
export function meshVolume({ position: p, index }: Pick<StepMesh, 'position' | 'index'>): number {
  let sum = 0;
  for (let t = 0; t < index.length; t += 3) {
    const [a, b, c] = [index[t]! * 3, index[t + 1]! * 3, index[t + 2]! * 3];
    sum += p[a]! * (p[b + 1]! * p[c + 2]! - p[b + 2]! * p[c + 1]!) - p[a + 1]! * (p[b]! * p[c + 2]! - p[b + 2]! * p[c]!) + p[a + 2]! * (p[b]! * p[c + 1]! - p[b + 1]! * p[c]!);
  }
  return sum / 6;
}
