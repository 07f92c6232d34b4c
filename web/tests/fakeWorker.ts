// Stand-ins for the page's module workers that a test answers by hand. Each test stubs the global
// `Worker` with its own kind of fake and imports the module under test anew, so no shared worker,
// queue or timer outlives the test.
import { afterEach, beforeEach, vi } from 'vitest';

/**
 * What every fake worker has: where it was started from, whether it was ended, and the page's
 * handlers. A test's own kind adds what it receives and how it answers.
 */
export class FakeWorkerBase<Reply = unknown> extends EventTarget {
  /** The fakes started in this test, oldest first (of any reply type, hence `never`). */
  static started: FakeWorkerBase<never>[] = [];
  onmessage: ((event: { data: Reply }) => void) | null = null;
  onerror: ((event: { message: string; preventDefault(): void }) => void) | null = null;
  terminated = false;

  constructor(
    readonly url: URL | string,
    readonly options: WorkerOptions,
  ) {
    super();
    FakeWorkerBase.started.push(this);
  }
  terminate() {
    this.terminated = true;
  }
  /** Answers through `onmessage`, which the page sets while a request waits. */
  reply(data: Reply) {
    const handler = this.onmessage;
    if (!handler) throw new Error('no request is waiting for a reply');
    handler({ data });
  }
  crash(message: string) {
    this.onerror?.({ message, preventDefault: () => undefined });
  }
}

/** Before each test: `Fake` as the global `Worker`, no fakes started yet, and `load` run on fresh modules. */
export function stubWorkers(Fake: new (url: URL | string, options: WorkerOptions) => FakeWorkerBase<never>, load: () => Promise<unknown>): void {
  beforeEach(async () => {
    FakeWorkerBase.started = [];
    vi.stubGlobal('Worker', Fake);
    vi.resetModules();
    await load();
  });
  afterEach(() => {
    vi.useRealTimers();
    vi.unstubAllGlobals();
  });
}
