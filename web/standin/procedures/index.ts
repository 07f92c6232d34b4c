// Every remote procedure the stand-in serves. A new one is a file beside this one, listed here.
import answerJobQuestions from './answer_job_questions';
import approveSuggestion from './approve_suggestion';
import approveSuggestions from './approve_suggestions';
import cancelEngineAuthRequest from './cancel_engine_auth_request';
import cancelJob from './cancel_job';
import cancelWorkerLogin from './cancel_worker_login';
import createManualRevision from './create_manual_revision';
import createWorkerRegistration from './create_worker_registration';
import finishManualRevision from './finish_manual_revision';
import invitationValid from './invitation_valid';
import orgSetCompany from './org_set_company';
import orgSetPricing from './org_set_pricing';
import pricingPreset from './pricing_preset';
import type { Procedure } from './procedure';
import rejectSuggestions from './reject_suggestions';
import removeWorker from './remove_worker';
import requestEngineAuth from './request_engine_auth';
import requestWorkerLogin from './request_worker_login';
import sendWorkerLoginInput from './send_worker_login_input';
import setCurrentVersion from './set_current_version';
import submitJob from './submit_job';
import submitRevision from './submit_revision';
import taskCurrentVersion from './task_current_version';

export const PROCEDURES: readonly Procedure[] = [
  invitationValid,
  submitJob,
  cancelJob,
  answerJobQuestions,
  setCurrentVersion,
  taskCurrentVersion,
  createManualRevision,
  finishManualRevision,
  submitRevision,
  createWorkerRegistration,
  removeWorker,
  requestWorkerLogin,
  sendWorkerLoginInput,
  cancelWorkerLogin,
  requestEngineAuth,
  cancelEngineAuthRequest,
  pricingPreset,
  orgSetPricing,
  orgSetCompany,
  rejectSuggestions,
  approveSuggestion,
  approveSuggestions,
];
