// What the job page hands a compare of two versions of a task, whichever feature draws it (the
// quotation compare, the pack compare).
import type { Job } from '../data/records';
import type { CompareSide } from './CompareBar';

/** Which of the two compared versions is looked at. */
export type Showing = 'older' | 'newer';

export interface VersionCompareProps {
  task: Job;
  versions: readonly Job[];
  first: Job;
  second: Job;
  showing: Showing;
  onPick: (side: CompareSide, n: number) => void;
  onSwap: () => void;
}
