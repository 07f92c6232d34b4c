export { Standin, startStandin, type LogEntry, type StandinOptions } from './server';
export { defineProcedure, raise, requireUser, type Procedure, type ProcedureContext } from './procedures/procedure';
export type { Row } from './db';
export { SimulatedJobWorker, plainRun, type JobScriptStep, type SimulatedJobWorkerOptions } from './simulatedJobWorker';
