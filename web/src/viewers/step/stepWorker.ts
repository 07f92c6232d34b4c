// Reading STEP models on the page: one shared STEP worker for every model view and compare,
// asked one request at a time in call order. It is ended after a while without requests, right
// away after a failure or an abort, and a later request starts a new one.
import type { StepMesh, StepWorkerReply, StepWorkerRequest } from '../../../web-workers/stepProtocol';

export const STEP_WORKER_IDLE_MS = 30_000;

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
 * settled. The caller keeps its bytes (a copy crosses over); aborting ends the worker.
 */
export function runStepWorker(bytes: Uint8Array, signal: AbortSignal, deflection?: number): Promise<StepMesh[]> {
  const run = tail.then(() => send(bytes, signal, deflection));
  tail = run.catch(() => undefined);
  return run;
}

function send(bytes: Uint8Array, signal: AbortSignal, deflection: number | undefined): Promise<StepMesh[]> {
  if (signal.aborted) return Promise.reject(aborted());
  clearTimeout(idleTimer);
  const current = (worker ??= startWorker());
  return new Promise<StepMesh[]>((resolve, reject) => {
    const detach = () => {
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
    } catch (error) {
      detach();
      endWorker();
      reject(error);
    }
  });
}
