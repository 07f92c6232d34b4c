// What the user reads when making or submitting a job failed: a draft the failure left is named,
// so that the user neither makes it twice nor leaves it behind unknown.
import type { Translate } from '../data/jobModel';
import { failureText } from '../ui/format';
import { DraftLeftError } from './createJob';
import { DraftWithoutInputsError } from './jobActions';

export function creationFailureText(t: Translate, error: unknown): string {
  if (error instanceof DraftLeftError) {
    const values = { message: failureText(error.cause), title: error.draft.title };
    return t(error.inputsStored ? 'newJob.draftUnconfirmed' : 'newJob.draftLeft', values);
  }
  if (error instanceof DraftWithoutInputsError) return t('job.submitNeedsInputs');
  return failureText(error);
}
