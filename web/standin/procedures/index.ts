// Every remote procedure the stand-in serves. A new one is a file beside this one, listed here.
import answerJobQuestions from './answer_job_questions';
import cancelJob from './cancel_job';
import invitationValid from './invitation_valid';
import type { Procedure } from './procedure';
import setCurrentVersion from './set_current_version';
import submitJob from './submit_job';
import taskCurrentVersion from './task_current_version';

export const PROCEDURES: readonly Procedure[] = [invitationValid, submitJob, cancelJob, answerJobQuestions, setCurrentVersion, taskCurrentVersion];
