// A background worker that every screen shares, asked one request at a time in call order. The
// first request starts it; it is ended after a while without requests, or at once when its client
// can no longer trust it (a crash, a read past its limit, the user's Stop), and the next request
// then starts a new one. What a request says, and when it ends the worker, is the client's own.

export interface QueuedWorker {
  /** Runs `request` once every request queued before it has settled, however it settled. */
  queue<T>(request: () => Promise<T>): Promise<T>;
  /** The running worker, or a new one; a worker in use is not ended for idleness. */
  take(): Worker;
  /** The worker is free: it is ended unless a request takes it within the idle time. */
  rest(): void;
  /** Ends the worker now, if one runs; the next `take` starts another. */
  end(): void;
}

export interface QueuedWorkerOptions {
  start(): Worker;
  idleMs: number;
  /** Hears every end, for what the client keeps about the worker it had. */
  onEnd?(): void;
}

export function queuedWorker({ start, idleMs, onEnd }: QueuedWorkerOptions): QueuedWorker {
  let worker: Worker | undefined;
  let idleTimer: ReturnType<typeof setTimeout> | undefined;
  let tail: Promise<unknown> = Promise.resolve();

  const end = () => {
    clearTimeout(idleTimer);
    idleTimer = undefined;
    worker?.terminate();
    worker = undefined;
    onEnd?.();
  };

  return {
    queue(request) {
      const run = tail.then(request);
      tail = run.catch(() => undefined);
      return run;
    },
    take() {
      clearTimeout(idleTimer);
      return (worker ??= start());
    },
    rest() {
      // The idle time counts from the last answer.
      clearTimeout(idleTimer);
      idleTimer = setTimeout(end, idleMs);
    },
    end,
  };
}
