// What the job page hands the pack tab, and what the tab hands on to the parts it renders.
import type { Job, JobArtifact } from '../data/records';
import type { RedoPart, ReviewBinding } from '../review';
import type { FailedRead } from '../ui/ReadFailed';

/** Starting a revision that redoes the parts the pack left unfinished; `blocked` says why it cannot start now. */
export interface ContinueRest {
  blocked: string | null;
  onStart: (parts: readonly RedoPart[]) => void;
}

export interface PackTabProps {
  task: Job;
  versions: readonly Job[];
  job: Job;
  /** The shown version's visible outputs. */
  outputs: readonly JobArtifact[];
  loading: boolean;
  /** The outputs could not be listed: the pack among them is not known. */
  failed?: FailedRead | null;
  onOpenFile: (artifact: JobArtifact) => void;
  onShowResult: () => void;
  review?: ReviewBinding;
  continueRest?: ContinueRest;
}
