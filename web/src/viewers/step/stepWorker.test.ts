// The page side of the STEP worker, over a fake worker that the test answers by hand.
import { describe, expect, it, vi } from 'vitest';
import { FakeWorkerBase, stubWorkers } from '../../../tests/fakeWorker';
import type { StepMesh, StepWorkerReply, StepWorkerRequest } from '../../../web-workers/stepProtocol';

type StepWorker = typeof import('./stepWorker');

class FakeWorker extends FakeWorkerBase<StepWorkerReply> {
  declare static started: FakeWorker[];
  received: StepWorkerRequest[] = [];

  postMessage(message: StepWorkerRequest, transfer: ArrayBuffer[]) {
    // As a real worker does: the transferred buffers leave the page.
    this.received.push(structuredClone(message, { transfer }));
  }
}

const MESH: StepMesh = { name: 'box', color: null, position: new Float32Array(9), normal: null, index: new Uint32Array([0, 1, 2]), faces: [], edges: new Float32Array(0) };
const latest = () => FakeWorker.started.at(-1)!;
const flush = () => new Promise((resolve) => setImmediate(resolve));
const signal = () => new AbortController().signal;

let steps: StepWorker;
stubWorkers(FakeWorker, async () => (steps = await import('./stepWorker')));

describe('STEP requests', () => {
  it('run one at a time in call order in one module worker, each with a copy of its bytes', async () => {
    const bytes = new Uint8Array([1, 2, 3]);
    const first = steps.runStepWorker(bytes, signal());
    const second = steps.runStepWorker(new Uint8Array([4]), signal(), 0.05);
    await flush();
    const worker = latest();
    expect(worker.options.type).toBe('module');
    expect(String(worker.url)).toMatch(/step\.worker/);
    expect(worker.received).toHaveLength(1);
    expect(worker.received[0]).toEqual({ data: new Uint8Array([1, 2, 3]).buffer });
    // The copy crossed over; the caller's bytes stay whole.
    expect([...bytes]).toEqual([1, 2, 3]);

    worker.reply({ ok: true, meshes: [MESH] });
    expect(await first).toEqual([MESH]);
    await flush();
    expect(worker.received[1]).toEqual({ data: new Uint8Array([4]).buffer, deflection: 0.05 });
    worker.reply({ ok: true, meshes: [] });
    expect(await second).toEqual([]);
    expect(FakeWorker.started).toHaveLength(1);
  });

  it.each([
    ['a failed reply', (worker: FakeWorker) => worker.reply({ ok: false, error: 'The STEP file could not be read.' }), 'The STEP file could not be read.'],
    ['a crash', (worker: FakeWorker) => worker.crash('out of memory'), 'out of memory'],
    ['a crash that says nothing', (worker: FakeWorker) => worker.crash(''), 'STEP worker failed'],
  ])('%s ends the worker and fails its request; the request queued behind runs in a new worker', async (_, fail, message) => {
    const failing = steps.runStepWorker(new Uint8Array([1]), signal());
    const queued = steps.runStepWorker(new Uint8Array([2]), signal());
    await flush();
    const first = latest();
    fail(first);
    await expect(failing).rejects.toThrow(message);
    expect(first.terminated).toBe(true);
    await flush();
    expect(FakeWorker.started).toHaveLength(2);
    latest().reply({ ok: true, meshes: [MESH] });
    await expect(queued).resolves.toEqual([MESH]);
  });
});

describe('aborting a request', () => {
  it('before it starts fails it without a word to the worker', async () => {
    const running = steps.runStepWorker(new Uint8Array([1]), signal());
    const controller = new AbortController();
    const queued = steps.runStepWorker(new Uint8Array([2]), controller.signal);
    controller.abort();
    await flush();
    latest().reply({ ok: true, meshes: [] });
    await running;
    await expect(queued).rejects.toMatchObject({ name: 'AbortError', message: 'Aborted' });
    expect(latest().received).toHaveLength(1);
    expect(latest().terminated).toBe(false);
  });

  it('while it runs fails it at once; the worker reads on, its answer dropped, and then takes the next request', async () => {
    const controller = new AbortController();
    const running = steps.runStepWorker(new Uint8Array([1]), controller.signal);
    const next = steps.runStepWorker(new Uint8Array([2]), signal());
    await flush();
    const worker = latest();
    controller.abort();
    await expect(running).rejects.toMatchObject({ name: 'AbortError' });
    expect(worker.terminated).toBe(false);
    expect(worker.received).toHaveLength(1);

    worker.reply({ ok: true, meshes: [MESH] }); // the first model's meshes: nobody's now
    await flush();
    expect(worker.received).toHaveLength(2);
    worker.reply({ ok: true, meshes: [] });
    await expect(next).resolves.toEqual([]);
    expect(FakeWorker.started).toHaveLength(1);
  });

  it('by the user\'s Stop ends the worker under it; the next request starts a new one', async () => {
    const stop = new AbortController();
    const running = steps.runStepWorker(new Uint8Array([1]), signal(), undefined, undefined, stop.signal);
    await flush();
    const first = latest();
    stop.abort();
    await expect(running).rejects.toMatchObject({ name: 'AbortError' });
    expect(first.terminated).toBe(true);

    const next = steps.runStepWorker(new Uint8Array([2]), signal());
    await flush();
    expect(latest()).not.toBe(first);
    latest().reply({ ok: true, meshes: [] });
    await expect(next).resolves.toEqual([]);
  });

  it('stepping through 400 models, each left while it is read, starts one worker', async () => {
    for (let part = 0; part < 400; part++) {
      const controller = new AbortController();
      const reading = steps.runStepWorker(new Uint8Array([part % 256]), controller.signal).catch(() => 'left');
      await flush();
      controller.abort();
      expect(await reading).toBe('left');
      latest().reply({ ok: true, meshes: [MESH] });
    }
    await flush();
    expect(FakeWorker.started).toHaveLength(1);
    expect(latest().received).toHaveLength(400);
  });
});

describe('the idle worker', () => {
  it('is ended 30 s after its last answer, unless a request comes first', async () => {
    vi.useFakeTimers();
    const first = steps.runStepWorker(new Uint8Array([1]), signal());
    await vi.advanceTimersByTimeAsync(0);
    const worker = latest();
    worker.reply({ ok: true, meshes: [] });
    await first;
    await vi.advanceTimersByTimeAsync(steps.STEP_WORKER_IDLE_MS - 1);
    const second = steps.runStepWorker(new Uint8Array([2]), signal());
    await vi.advanceTimersByTimeAsync(10);
    expect(worker.terminated).toBe(false);
    worker.reply({ ok: true, meshes: [] });
    await second;
    await vi.advanceTimersByTimeAsync(steps.STEP_WORKER_IDLE_MS - 1);
    expect(worker.terminated).toBe(false);
    await vi.advanceTimersByTimeAsync(1);
    expect(worker.terminated).toBe(true);
    expect(FakeWorker.started).toHaveLength(1);
  });
});

describe('the time limit', () => {
  it('counts from when the worker takes a request up, and ends a read still running at it', async () => {
    vi.useFakeTimers();
    const started: string[] = [];
    const first = steps.runStepWorker(new Uint8Array([1]), signal(), undefined, () => started.push('first'));
    const second = steps.runStepWorker(new Uint8Array([2]), signal(), undefined, () => started.push('second'));
    const failed = expect(second).rejects.toBeInstanceOf(steps.StepReadTooLong);
    await vi.advanceTimersByTimeAsync(steps.STEP_READ_LIMIT_MS - 1);
    expect(started).toEqual(['first']);
    const worker = latest();
    worker.reply({ ok: true, meshes: [] });
    await first;

    // The queued request's time starts only now: waiting behind the first is not reading.
    await vi.advanceTimersByTimeAsync(steps.STEP_READ_LIMIT_MS - 1);
    expect(started).toEqual(['first', 'second']);
    expect(worker.terminated).toBe(false);
    await vi.advanceTimersByTimeAsync(1);
    await failed;
    await expect(second).rejects.toThrow('The STEP file took longer than 120 s to read.');
    expect(worker.terminated).toBe(true);

    // The next request gets a new worker.
    const next = steps.runStepWorker(new Uint8Array([3]), signal());
    await vi.advanceTimersByTimeAsync(0);
    expect(latest()).not.toBe(worker);
    latest().reply({ ok: true, meshes: [MESH] });
    await expect(next).resolves.toEqual([MESH]);
  });
});
