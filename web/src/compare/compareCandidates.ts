// Which versions of a task a compare may put side by side.
import type { Job } from '../data/records';

/** The versions a compare may show: the root and the versions that succeeded. */
export function compareCandidates(task: Job, versions: readonly Job[]): Job[] {
  return [task, ...versions.filter((version) => version.status === 'succeeded')];
}
