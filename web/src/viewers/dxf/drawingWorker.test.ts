// The page's one drawing worker, under the library's own page-side loader, over a fake worker
// that the test answers by hand: load after load in one worker, answers nobody waits for
// dropped, and the worker ended for a load past its limit or stopped, and once it idles.
import { DxfWorker } from 'dxf-viewer/src/DxfWorker.js';
import { describe, expect, it, vi } from 'vitest';
import { FakeWorkerBase, stubWorkers } from '../../../tests/fakeWorker';
import { refusalOf } from '../../../web-workers/drawingRefusal';
import { DXF_WORK_LIMIT_MS } from './drawingLimits';

interface Message {
  seq: number;
  type: string;
  signature: string;
  data?: unknown;
}

class FakeWorker extends FakeWorkerBase {
  declare static started: FakeWorker[];
  received: Message[] = [];

  postMessage(message: Message) {
    this.received.push(message);
  }
  /** Answers the last load it was sent, as the library's worker side does. */
  answer(data: unknown = { scene: 'drawn' }) {
    const { seq, type, signature } = this.received.at(-1)!;
    this.dispatchEvent(new MessageEvent('message', { data: { seq, type, signature, data } }));
  }
  progress(phase: string, size: number) {
    const { seq, signature } = this.received.at(-1)!;
    this.dispatchEvent(new MessageEvent('message', { data: { seq, type: 'PROGRESS', signature, data: { phase, size, totalSize: null } } }));
  }
}

type Module = typeof import('./drawingWorker');
let drawings: Module;
const latest = () => FakeWorker.started.at(-1)!;
const flush = () => new Promise((resolve) => setTimeout(resolve, 0));

/** One load as the library's viewer makes it: its loader over a port, ended once answered. */
function load(watch = {}) {
  const port = new drawings.DrawingPort(watch);
  const loader = new DxfWorker(port as unknown as Worker);
  const outcome = loader.Load('blob:drawing', null, {}, null).then(
    async (answer) => {
      await loader.Destroy();
      return answer;
    },
    (error: unknown) => refusalOf(error),
  );
  return { port, loader, outcome };
}

stubWorkers(FakeWorker, async () => (drawings = await import('./drawingWorker')));

describe('the drawing worker', () => {
  it('serves load after load in one worker, each answer to its own load, one at a time', async () => {
    const first = load();
    const second = load();
    expect(latest().received.map(({ type }) => type)).toEqual(['LOAD']);
    latest().answer({ scene: 'one' });
    expect(await first.outcome).toEqual({ scene: 'one' });
    await flush();
    latest().answer({ scene: 'two' });
    expect(await second.outcome).toEqual({ scene: 'two' });
    const third = load();
    latest().answer({ scene: 'three' });
    expect(await third.outcome).toEqual({ scene: 'three' });

    // The library's end of each load stays on the page: the worker hears only loads.
    expect(FakeWorker.started).toHaveLength(1);
    expect(latest().received.map(({ type }) => type)).toEqual(['LOAD', 'LOAD', 'LOAD']);
    expect(new Set(latest().received.map(({ seq }) => seq)).size).toBe(3);
    expect(latest().terminated).toBe(false);
  });

  it('ends the worker once it has waited a while for another load, and starts a new one for the next', async () => {
    vi.useFakeTimers();
    const first = load();
    latest().answer({ scene: 'one' });
    expect(await first.outcome).toEqual({ scene: 'one' });
    await vi.advanceTimersByTimeAsync(drawings.DRAWING_WORKER_IDLE_MS - 1);
    const second = load(); // in time: the same worker, and its wait starts again after this load
    latest().answer({ scene: 'two' });
    expect(await second.outcome).toEqual({ scene: 'two' });
    await vi.advanceTimersByTimeAsync(drawings.DRAWING_WORKER_IDLE_MS - 1);
    expect(FakeWorker.started.map((worker) => worker.terminated)).toEqual([false]);
    await vi.advanceTimersByTimeAsync(1);
    expect(FakeWorker.started.map((worker) => worker.terminated)).toEqual([true]);
    const third = load();
    latest().answer({ scene: 'three' });
    expect(await third.outcome).toEqual({ scene: 'three' });
    expect(FakeWorker.started.map((worker) => worker.terminated)).toEqual([true, false]);
  });

  it('drops the answer of a load nobody waits for, and runs the next in the same worker', async () => {
    const left = load();
    const waiting = load();
    const never = load();
    left.port.terminate(); // the viewer went away mid-load
    never.port.terminate(); // and this one before its turn
    let heard = false;
    void left.outcome.then(() => (heard = true));
    latest().answer({ scene: 'left' });
    await flush();
    expect(heard).toBe(false);
    latest().answer({ scene: 'next' });
    expect(await waiting.outcome).toEqual({ scene: 'next' });
    expect(latest().received).toHaveLength(2);
    expect(FakeWorker.started).toHaveLength(1);
  });

  it('ends the worker under a load past its limit, which the worker names by the drawing, and starts a new one for the next', async () => {
    vi.useFakeTimers();
    const limits: number[] = [];
    const slow = load({ onLimit: (limitMs: number) => limits.push(limitMs) });
    const next = load();
    latest().progress('limit', 45_000);
    await vi.advanceTimersByTimeAsync(44_999);
    expect(latest().terminated).toBe(false);
    await vi.advanceTimersByTimeAsync(1);
    expect(await slow.outcome).toEqual({ reason: 'tooLong', seconds: 45 });
    expect(limits).toEqual([30_000, 45_000]);
    expect(FakeWorker.started.map((worker) => worker.terminated)).toEqual([true, false]);
    latest().answer({ scene: 'next' });
    expect(await next.outcome).toEqual({ scene: 'next' });
  });

  it('ends a running load at its least limit when the worker names none', async () => {
    vi.useFakeTimers();
    const slow = load();
    await vi.advanceTimersByTimeAsync(DXF_WORK_LIMIT_MS);
    expect(await slow.outcome).toEqual({ reason: 'tooLong', seconds: 30 });
    expect(latest().terminated).toBe(true);
  });

  it('stops a running load by ending the worker, a waiting one without', async () => {
    const running = load();
    const waiting = load();
    const after = load();
    waiting.port.stop();
    expect(await waiting.outcome).toEqual({ reason: 'stopped' });
    expect(FakeWorker.started.map((worker) => worker.terminated)).toEqual([false]);
    running.port.stop();
    expect(await running.outcome).toEqual({ reason: 'stopped' });
    expect(FakeWorker.started.map((worker) => worker.terminated)).toEqual([true, false]);
    latest().answer({ scene: 'after' });
    expect(await after.outcome).toEqual({ scene: 'after' });
  });
});
