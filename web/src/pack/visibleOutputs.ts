// Which of a version's outputs users see: the files a worker writes for the program's own use
// (the revision report, the library handed on to a revision, the quotation data) stay hidden.
import type { JobArtifact } from '../data/records';
import { isQuotationDataName } from '../quote';
import { LIBRARY_FILE, REVISION_FILE } from './packFiles';

export function isHiddenOutput(agent: string | null | undefined, name: string): boolean {
  if (!agent) return false;
  if (name === REVISION_FILE || name === LIBRARY_FILE) return true;
  return agent === 'tavelo' && isQuotationDataName(name);
}

export function visibleOutputs<A extends Pick<JobArtifact, 'name'>>(agent: string | null | undefined, outputs: readonly A[]): A[] {
  return outputs.filter((output) => !isHiddenOutput(agent, output.name));
}

/**
 * A version's outputs by name. One version may hold a name twice; the one rule of the program is
 * that a reader takes the first of them (in the order the outputs are read: `created_at`, then
 * id), so the pack tab and its part views, the marks, the compare, the revision report and the
 * files handed on to a revision all mean the same file. Only the downloads take every output, the
 * second of a name under " (2)".
 */
export function outputsByName<A extends Pick<JobArtifact, 'name'>>(outputs: readonly A[]): Map<string, A> {
  const byName = new Map<string, A>();
  for (const output of outputs) if (!byName.has(output.name)) byName.set(output.name, output);
  return byName;
}
