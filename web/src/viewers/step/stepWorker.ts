// Reading STEP models on the page: one shared STEP worker for every model view and compare,
// asked one request at a time in call order. It keeps its compiled module from model to model: a
// request nobody waits for any more runs on and its answer is dropped. It is ended after a while
// without requests, right away after a failure, a read past the time limit or the user's Stop,
// and a later request starts a new one.
import type { StepMesh, StepWorkerReply, StepWorkerRequest } from '../../../web-workers/stepProtocol';
import { queuedWorker } from '../../data/queuedWorker';

export const STEP_WORKER_IDLE_MS = 30_000;

/**
 * The longest the worker may spend on one model. Reading gives no word until it ends, and a
 * hostile model (a prism of a great many faces) keeps it busy for minutes; a model of 2,000
 * faces takes about ten seconds on a busy machine.
 */
export const STEP_READ_LIMIT_MS = 120_000;

/** A model still being read at the time limit; its worker was ended. */
export class StepReadTooLong extends Error {
  constructor() {
    super(`The STEP file took longer than ${STEP_READ_LIMIT_MS / 1000} s to read.`);
    this.name = 'StepReadTooLong';
  }
}

const stepWorker = queuedWorker({
  start: () => new Worker(new URL('../../../web-workers/step.worker.ts', import.meta.url), { type: 'module', name: 'step' }),
  idleMs: STEP_WORKER_IDLE_MS,
});

const aborted = () => new DOMException('Aborted', 'AbortError');

/**
 * The model's meshes, tessellated in the shared worker once every request before this one is
 * done. The caller keeps its bytes (a copy crosses over). Aborting `signal` fails the call at
 * once; a read already running goes on in the worker, its answer dropped, and the worker takes
 * the next request when it ends. Aborting `stop` (the user's Stop) ends the worker under a
 * running read, as the time limit does. `onStart` hears when the worker takes the request up.
 */
export function runStepWorker(bytes: Uint8Array, signal: AbortSignal, deflection?: number, onStart?: () => void, stop?: AbortSignal): Promise<StepMesh[]> {
  const cancel = stop ? AbortSignal.any([signal, stop]) : signal;
  let caller!: Caller;
  const answer = new Promise<StepMesh[]>((resolve, reject) => (caller = { resolve, reject }));
  // The next request waits for the worker, not for this caller, who may have gone.
  void stepWorker.queue(() => send(bytes, cancel, stop, deflection, onStart, caller));
  return answer;
}

interface Caller {
  resolve(meshes: StepMesh[]): void;
  reject(error: unknown): void;
}

/** Sends one request; the promise settles when the worker is free for the next. */
function send(bytes: Uint8Array, cancel: AbortSignal, stop: AbortSignal | undefined, deflection: number | undefined, onStart: (() => void) | undefined, caller: Caller): Promise<void> {
  if (cancel.aborted) {
    caller.reject(aborted());
    return Promise.resolve();
  }
  const current = stepWorker.take();
  let free!: () => void;
  const done = new Promise<void>((resolve) => (free = resolve));
  let waiting: Caller | null = caller;
  // The caller's answer, once: an abort may have given it already.
  const tell = (outcome: { meshes: StepMesh[] } | { error: unknown }) => {
    const told = waiting;
    waiting = null;
    if (!told) return;
    if ('meshes' in outcome) told.resolve(outcome.meshes);
    else told.reject(outcome.error);
  };
  const limit = setTimeout(() => {
    detach();
    stepWorker.end();
    tell({ error: new StepReadTooLong() });
    free();
  }, STEP_READ_LIMIT_MS);
  const detach = () => {
    clearTimeout(limit);
    current.onmessage = null;
    current.onerror = null;
    cancel.removeEventListener('abort', onAbort);
  };
  const onAbort = () => {
    tell({ error: aborted() });
    if (!stop?.aborted) return;
    // Stopped by the user: the worker goes with the read.
    detach();
    stepWorker.end();
    free();
  };
  current.onmessage = (event: MessageEvent<StepWorkerReply>) => {
    detach();
    const reply = event.data;
    if (reply.ok) {
      stepWorker.rest();
      tell({ meshes: reply.meshes });
    } else {
      stepWorker.end();
      tell({ error: new Error(reply.error) });
    }
    free();
  };
  current.onerror = (event: ErrorEvent) => {
    detach();
    event.preventDefault();
    stepWorker.end();
    tell({ error: new Error(event.message || 'STEP worker failed') });
    free();
  };
  cancel.addEventListener('abort', onAbort);
  const copy = bytes.slice();
  const request: StepWorkerRequest = deflection === undefined ? { data: copy.buffer } : { data: copy.buffer, deflection };
  try {
    current.postMessage(request, [copy.buffer]);
    onStart?.();
  } catch (error) {
    detach();
    stepWorker.end();
    tell({ error });
    free();
  }
  return done;
}
