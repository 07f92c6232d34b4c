export { Standin, startStandin, type LogEntry, type StandinOptions } from './server';
export { defineProcedure, raise, requireUser, type Procedure, type ProcedureContext } from './procedures/procedure';
export type { Row } from './db';
export { SimulatedJobWorker, plainRun, type JobScript, type JobScriptStep, type SimulatedJobWorkerOptions } from './simulatedJobWorker';
export { FAILURE, LIVE_ROAD_ARCHIVE, LIVE_ROAD_QUESTIONS, failingScript, liveRoadScript, longRunningScript, progress, toolCall } from './jobScripts';
export { SimulatedWorker, SIGN_IN_LINK, DEVICE_CODE, type Behaviour, type SimulatedWorkerOptions } from './simulatedWorker';
export { openBase, recipientKey, setupBaseRecipient } from './hpkeOpener';
