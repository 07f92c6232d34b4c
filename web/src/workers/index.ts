// The workers service as other features use it.
export { BASE32_ALPHABET, base32Encode, base64UrlDecode, base64UrlEncode } from './codec';
export { KEY_RELAY_SUITE, MAX_API_KEY_BYTES, checkApiKey, sealApiKey, workerFingerprint, type SealedKey } from './keySealing';
export {
  cancelEngineAuthRequest,
  cancelWorkerLogin,
  createWorkerRegistration,
  fetchEngineAuthRequest,
  fetchWorkerLogin,
  removeWorker,
  requestEngineAuth,
  requestWorkerLogin,
  sendWorkerLoginInput,
} from './workerCalls';
export {
  OFFLINE_AFTER_MS,
  accountKey,
  canSignInEngine,
  canUseApiKey,
  engineStatusOf,
  isEngineSignedOut,
  keyRelayOf,
  ownWorkers,
  usableEngines,
  workerStatusOf,
  workersForAgent,
  type WorkerStatus,
} from './workerModel';
export { workerAccountsAtom, workersAtom, workersByIdAtom } from './workersAtoms';
export { EngineUsage, PlanBadge, UsageDetails, type EngineAction, type EngineUsageProps } from './EngineUsage';
export { USAGE_WARN_PERCENT, accountLine, usageTone, useLimitLabel, type UsageTone } from './usage';
