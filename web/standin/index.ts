export { Standin, startStandin, type LogEntry, type StandinOptions } from './server';
export { defineProcedure, raise, requireUser, type Procedure, type ProcedureContext } from './procedures/procedure';
export type { Row } from './db';
export { SimulatedWorker, SIGN_IN_LINK, DEVICE_CODE, type Behaviour, type SimulatedWorkerOptions } from './simulatedWorker';
export { openBase, recipientKey, setupBaseRecipient } from './hpkeOpener';
