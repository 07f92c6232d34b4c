// How many of a job's outputs the job page lists, by the page's own rule: the files a worker
// writes for the program's own use stay out of the list, so a count the timeline shows
// ("Uploaded 3 output file(s)") leaves them out too.
import { isHiddenOutput } from '../src/pack/visibleOutputs';

export function listedCount(agent: unknown, names: readonly string[]): number {
  return names.filter((name) => !isHiddenOutput(typeof agent === 'string' ? agent : null, name)).length;
}
