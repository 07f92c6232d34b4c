// What a worker row means: its effective status and what it offers (engines, agents, sign-in,
// key relay). Capabilities come from the worker program and are read defensively.
import type { EngineStatus, KeyRelay, Worker, WorkerState } from '../data/records';
import { KEY_RELAY_SUITE } from './keySealing';

export type WorkerStatus = WorkerState | 'offline';

/** A worker silent for longer than this is offline, whatever its own status says. */
export const OFFLINE_AFTER_MS = 90_000;

/**
 * The worker's own status while its last heartbeat is at most 90 s old; offline without a
 * heartbeat, and also when the heartbeat does not parse (it cannot prove the worker alive).
 */
export function workerStatusOf(worker: Pick<Worker, 'status' | 'last_heartbeat_at'>, now: number = Date.now()): WorkerStatus {
  if (!worker.last_heartbeat_at) return 'offline';
  const beat = Date.parse(worker.last_heartbeat_at);
  if (Number.isNaN(beat) || now - beat > OFFLINE_AFTER_MS) return 'offline';
  return worker.status;
}

/** The worker id and the engine id joined by a colon: the key of `workerAccountsAtom`'s map. */
export function accountKey(workerId: string, engine: string): string {
  return `${workerId}:${engine}`;
}

const listHolds = (list: unknown, item: string) => Array.isArray(list) && list.includes(item);

/** What the worker last reported about the engine: its own entry only, whatever the engine is named. */
export function engineStatusOf(worker: Pick<Worker, 'engine_status'> | null | undefined, engine: string | null | undefined): EngineStatus | undefined {
  const reported = worker?.engine_status;
  if (!engine || reported === null || typeof reported !== 'object' || !Object.hasOwn(reported, engine)) return undefined;
  return reported[engine];
}

export function isEngineSignedOut(worker: Worker, engine: string): boolean {
  return engineStatusOf(worker, engine)?.subscription?.kind === 'none';
}

/** The engines offered for new jobs: the worker's engines without the signed-out ones. */
export function usableEngines(worker: Worker): string[] {
  return worker.engines.filter((engine) => !isEngineSignedOut(worker, engine));
}

export function ownWorkers(workers: readonly Worker[], userId: string): Worker[] {
  return workers.filter((worker) => worker.owner_id === userId);
}

/** With an agent, the workers that run it as a built-in agent; without one, all. */
export function workersForAgent(workers: readonly Worker[], agentId: string | null | undefined): Worker[] {
  if (!agentId) return [...workers];
  return workers.filter((worker) => listHolds(worker.capabilities?.builtin_agents, agentId));
}

export function canSignInEngine(worker: Worker, engine: string): boolean {
  return listHolds(worker.capabilities?.login_engines, engine);
}

/** The worker's key relay when it names our suite and carries a public key text; else null. */
export function keyRelayOf(worker: Worker): KeyRelay | null {
  const relay = worker.capabilities?.key_relay as Partial<KeyRelay> | null | undefined;
  if (!relay || typeof relay !== 'object') return null;
  if (relay.suite !== KEY_RELAY_SUITE || typeof relay.public_key !== 'string') return null;
  return { suite: relay.suite, public_key: relay.public_key };
}

export function canUseApiKey(worker: Worker, engine: string): boolean {
  return listHolds(worker.capabilities?.api_key_engines, engine) && keyRelayOf(worker) !== null;
}
