// How many of a job's outputs the job page lists: the files a worker writes for the program's
// own use (the revision report, the library handed on to a revision, the quotation data) stay
// out of the list, so a count the timeline shows ("Uploaded 3 output file(s)") leaves them out too.
// The page's rule (src/pack/visibleOutputs.ts) is restated from leaf modules: its feature's index
// brings in the backend client, which needs the page's build settings the stand-in runs without.
import { LIBRARY_FILE, REVISION_FILE } from '../src/pack/packFiles';
import { isQuotationDataName } from '../src/quote/files';

export function listedCount(agent: unknown, names: readonly string[]): number {
  const hidden = (name: string) => typeof agent === 'string' && agent !== '' && (name === REVISION_FILE || name === LIBRARY_FILE || (agent === 'tavelo' && isQuotationDataName(name)));
  return names.filter((name) => !hidden(name)).length;
}
