// The page's one drawing worker, serving load after load. The library asks for a worker per load
// and ends it afterwards; it is handed a port instead, whose messages go to the shared worker one
// load at a time, and whose end only detaches it. The worker itself is ended (and a later load
// starts a new one) for a load past its time limit or stopped by the user, and after a while
// without loads, so that leaving the drawings gives its memory back: a load nobody waits for any
// more runs on, and its answer is dropped.
import { DrawingRefused } from '../../../web-workers/drawingRefusal';
import { DXF_WORK_LIMIT_MS, LIMIT_PHASE } from './drawingLimits';

/** The library's mark on its worker messages. */
const SIGNATURE = 'DxfWorkerMsg';

interface LibraryMessage {
  seq: number;
  type: string;
  signature: string;
  data?: unknown;
  error?: string;
}

type Listener = (event: { data: LibraryMessage }) => void;

const startWorker = () => new Worker(new URL('../../../web-workers/dxf.worker.ts', import.meta.url), { type: 'module', name: 'dxf' });

/** How long the worker waits for another load before it is ended, as the STEP worker does. */
export const DRAWING_WORKER_IDLE_MS = 30_000;

/** What a load's owner hears: when the worker took it up, and the limit it runs against. */
export interface LoadWatch {
  onStart?(since: number, limitMs: number): void;
  onLimit?(limitMs: number): void;
}

interface Load {
  port: DrawingPort;
  message: LibraryMessage;
  /** The load's own number in the shared worker. */
  seq: number;
  started?: number;
  timer?: ReturnType<typeof setTimeout>;
}

let worker: Worker | undefined;
let idle: ReturnType<typeof setTimeout> | undefined;
let nextSeq = 1;
const queue: Load[] = [];
let running: Load | undefined;

function shared(): Worker {
  if (worker) return worker;
  const started = startWorker();
  started.addEventListener('message', (event: MessageEvent<LibraryMessage>) => answer(event.data));
  started.addEventListener('error', (event: ErrorEvent) => {
    event.preventDefault();
    end(running, event.message ? `Error: ${event.message}` : 'Error: the drawing worker failed');
  });
  return (worker = started);
}

function answer(message: LibraryMessage): void {
  const load = running;
  if (!load || message.seq !== load.seq) return;
  if (message.type === 'PROGRESS') {
    const progress = message.data as { phase?: unknown; size?: unknown };
    if (progress.phase === LIMIT_PHASE && typeof progress.size === 'number') arm(load, progress.size);
    load.port.deliver({ ...message, seq: load.message.seq });
    return;
  }
  finish(load);
  load.port.deliver({ ...message, seq: load.message.seq });
  next();
}

/** (Re)sets the load's deadline, counted from when the worker took it up. */
function arm(load: Load, limitMs: number): void {
  clearTimeout(load.timer);
  const left = limitMs - (performance.now() - load.started!);
  load.timer = setTimeout(() => end(load, new DrawingRefused({ reason: 'tooLong', seconds: Math.round(limitMs / 1000) }).toString()), Math.max(0, left));
  load.port.watch.onLimit?.(limitMs);
}

function finish(load: Load): void {
  clearTimeout(load.timer);
  if (running === load) running = undefined;
}

function retire(): void {
  worker?.terminate();
  worker = undefined;
}

/** Ends the worker under a load that has to stop, failing that load with `error`. */
function end(load: Load | undefined, error: string): void {
  retire();
  if (load) {
    finish(load);
    load.port.deliver({ seq: load.message.seq, type: load.message.type, signature: SIGNATURE, error });
  }
  next();
}

function next(): void {
  if (running) return;
  clearTimeout(idle);
  const load = queue.shift();
  if (!load) {
    if (worker) idle = setTimeout(retire, DRAWING_WORKER_IDLE_MS);
    return;
  }
  running = load;
  load.started = performance.now();
  shared().postMessage({ ...load.message, seq: load.seq });
  load.port.watch.onStart?.(load.started, DXF_WORK_LIMIT_MS);
  arm(load, DXF_WORK_LIMIT_MS);
}

/** What the library takes for its worker: one load's messages, carried to and from the shared worker. */
export class DrawingPort {
  private readonly listeners: Listener[] = [];
  private detached = false;

  constructor(readonly watch: LoadWatch = {}) {}

  /** Failures come back as answers, never as error events, so only answers are listened to. */
  addEventListener(type: string, listener: Listener): void {
    if (type === 'message') this.listeners.push(listener);
  }

  postMessage(message: LibraryMessage): void {
    if (this.detached) return;
    // Ending a load is the port's own business: the shared worker goes on.
    if (message.type === 'DESTROY') {
      queueMicrotask(() => this.deliver({ seq: message.seq, type: message.type, signature: SIGNATURE, data: null }));
      return;
    }
    queue.push({ port: this, message, seq: nextSeq++ });
    next();
  }

  /** The library is done with this port: a load not yet begun is dropped, a running one's answer is. */
  terminate(): void {
    this.detached = true;
    const waiting = queue.findIndex((load) => load.port === this);
    if (waiting >= 0) queue.splice(waiting, 1);
  }

  /** The user's Stop: the load ends as one past its limit does. */
  stop(): void {
    const stopped = new DrawingRefused({ reason: 'stopped' }).toString();
    if (running?.port === this) return end(running, stopped);
    const waiting = queue.findIndex((load) => load.port === this);
    if (waiting < 0) return;
    const [load] = queue.splice(waiting, 1);
    this.deliver({ seq: load!.message.seq, type: load!.message.type, signature: SIGNATURE, error: stopped });
  }

  deliver(message: LibraryMessage): void {
    if (this.detached) return;
    for (const listener of this.listeners) listener({ data: message });
  }
}
