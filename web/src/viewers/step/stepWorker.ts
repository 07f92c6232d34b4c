// Reading STEP models on the page: one shared STEP worker for every model view and compare,
// asked one request at a time in call order. It is ended after a while without requests, right
// away after a failure, an abort or a read past the time limit, and a later request starts a new one.
import type { StepMesh, StepWorkerReply, StepWorkerRequest } from '../../../web-workers/stepProtocol';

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

let worker: Worker | undefined;
let idleTimer: ReturnType<typeof setTimeout> | undefined;
let tail: Promise<unknown> = Promise.resolve();

function startWorker(): Worker {
  return new Worker(new URL('../../../web-workers/step.worker.ts', import.meta.url), { type: 'module', name: 'step' });
}

function endWorker(): void {
  clearTimeout(idleTimer);
  idleTimer = undefined;
  worker?.terminate();
  worker = undefined;
}

const aborted = () => new DOMException('Aborted', 'AbortError');

/**
 * The model's meshes, tessellated in the shared worker after every call before this one has
 * settled. The caller keeps its bytes (a copy crosses over); aborting ends the worker, and so
 * does the time limit. `onStart` hears when the worker takes the request up.
 */
export function runStepWorker(bytes: Uint8Array, signal: AbortSignal, deflection?: number, onStart?: () => void): Promise<StepMesh[]> {
  const run = tail.then(() => send(bytes, signal, deflection, onStart));
  tail = run.catch(() => undefined);
  return run;
}

function send(bytes: Uint8Array, signal: AbortSignal, deflection: number | undefined, onStart: (() => void) | undefined): Promise<StepMesh[]> {
  if (signal.aborted) return Promise.reject(aborted());
  clearTimeout(idleTimer);
  const current = (worker ??= startWorker());
  return new Promise<StepMesh[]>((resolve, reject) => {
    const limit = setTimeout(() => {
      detach();
      endWorker();
      reject(new StepReadTooLong());
    }, STEP_READ_LIMIT_MS);
    const detach = () => {
      clearTimeout(limit);
      current.onmessage = null;
      current.onerror = null;
      signal.removeEventListener('abort', onAbort);
    };
    const onAbort = () => {
      detach();
      endWorker();
      reject(aborted());
    };
    current.onmessage = (event: MessageEvent<StepWorkerReply>) => {
      detach();
      const reply = event.data;
      if (reply.ok) {
        idleTimer = setTimeout(endWorker, STEP_WORKER_IDLE_MS);
        resolve(reply.meshes);
      } else {
        endWorker();
        reject(new Error(reply.error));
      }
    };
    current.onerror = (event: ErrorEvent) => {
      detach();
      event.preventDefault();
      endWorker();
      reject(new Error(event.message || 'STEP worker failed'));
    };
    signal.addEventListener('abort', onAbort);
    const copy = bytes.slice();
    const request: StepWorkerRequest = deflection === undefined ? { data: copy.buffer } : { data: copy.buffer, deflection };
    try {
      current.postMessage(request, [copy.buffer]);
      onStart?.();
    } catch (error) {
      detach();
      endWorker();
      reject(error);
    }
  });
}
