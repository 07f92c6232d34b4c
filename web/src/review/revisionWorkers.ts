// Which worker takes an agent revision: one whose program says it revises the agent (an older
// worker program does not) and runs the engine; the base's own worker when it still can.
import type { Job, Worker } from '../data/records';

/** True when the worker revises the agent, with the engine (null: any). */
export function canRevise(worker: Pick<Worker, 'capabilities' | 'engines'>, agent: string, engine: string | null): boolean {
  const revises = worker.capabilities?.redo_agents;
  return Array.isArray(revises) && revises.includes(agent) && (engine === null || worker.engines.includes(engine));
}

export type DroppedWorker = null | { reason: 'gone' } | { reason: 'cantRevise'; worker: Worker };

/**
 * The base's target worker, when it is still listed and can revise; otherwise none (any worker
 * may take it) and why the target was dropped.
 */
export function pickRevisionWorker(
  base: Pick<Job, 'target_worker_id' | 'builtin_agent' | 'engine'>,
  workers: readonly Worker[],
): { worker: Worker | null; dropped: DroppedWorker } {
  if (!base.target_worker_id) return { worker: null, dropped: null };
  const worker = workers.find((candidate) => candidate.id === base.target_worker_id);
  if (!worker) return { worker: null, dropped: { reason: 'gone' } };
  if (!canRevise(worker, base.builtin_agent ?? '', base.engine)) return { worker: null, dropped: { reason: 'cantRevise', worker } };
  return { worker, dropped: null };
}

/** True when none of the workers can revise the agent with the engine. */
export function noRevisionWorker(workers: readonly Worker[], agent: string, engine: string | null): boolean {
  return !workers.some((worker) => canRevise(worker, agent, engine));
}
