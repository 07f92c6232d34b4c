// The parts a continue-the-rest revision redoes.
import { partTarget } from '../review';
import type { PackDocument } from './packDocument';

/** The unfinished others, each id once, and only ids that can be named. */
export function continueRestParts(pack: Pick<PackDocument, 'others'>): { id: string }[] {
  const ids = pack.others.filter((other) => other.kind === 'unfinished' && partTarget(other.id, true) !== null).map((other) => other.id);
  return [...new Set(ids)].map((id) => ({ id }));
}
