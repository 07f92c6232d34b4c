// Every remote procedure the stand-in serves. A new one is a file beside this one, listed here.
import cancelEngineAuthRequest from './cancel_engine_auth_request';
import cancelWorkerLogin from './cancel_worker_login';
import createWorkerRegistration from './create_worker_registration';
import invitationValid from './invitation_valid';
import type { Procedure } from './procedure';
import removeWorker from './remove_worker';
import requestEngineAuth from './request_engine_auth';
import requestWorkerLogin from './request_worker_login';
import sendWorkerLoginInput from './send_worker_login_input';

export const PROCEDURES: readonly Procedure[] = [
  invitationValid,
  createWorkerRegistration,
  removeWorker,
  requestWorkerLogin,
  sendWorkerLoginInput,
  cancelWorkerLogin,
  requestEngineAuth,
  cancelEngineAuthRequest,
];
