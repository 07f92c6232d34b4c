// The shared worker's own rules, in the orders of events its clients never produce.
import { afterEach, describe, expect, it, vi } from 'vitest';
import { queuedWorker, type QueuedWorker } from './queuedWorker';

const IDLE_MS = 1_000;

function shared() {
  const started: { terminated: boolean }[] = [];
  const ends: string[] = [];
  const worker = queuedWorker({
    start: () => {
      const fake = { terminated: false, terminate: () => (fake.terminated = true) };
      started.push(fake);
      return fake as unknown as Worker;
    },
    idleMs: IDLE_MS,
    onEnd: () => ends.push('end'),
  });
  return { worker, started, ends };
}

afterEach(() => {
  vi.useRealTimers();
});

describe('a queued worker', () => {
  it('runs requests one at a time in call order, past one that throws and the worker it ended', async () => {
    const { worker, started } = shared();
    const log: string[] = [];
    let release!: () => void;
    const failing = worker.queue(() => {
      worker.take();
      log.push('failing');
      worker.end();
      throw new Error('crashed');
    });
    const slow = worker.queue(() => {
      worker.take();
      log.push('slow');
      return new Promise<void>((resolve) => (release = resolve));
    });
    const last = worker.queue(async () => {
      worker.take();
      log.push('last');
    });
    await expect(failing).rejects.toThrow('crashed');
    await new Promise((resolve) => setImmediate(resolve));
    expect(log).toEqual(['failing', 'slow']);
    release();
    await Promise.all([slow, last]);
    expect(log).toEqual(['failing', 'slow', 'last']);
    expect(started.map((fake) => fake.terminated)).toEqual([true, false]);
  });

  it.each([
    ['a resting worker is ended after the idle time; the next request starts another', async (worker: QueuedWorker) => {
      worker.rest();
      await vi.advanceTimersByTimeAsync(IDLE_MS);
      worker.take();
    }, [true, false], 1],
    ['a worker rested twice counts its idle time from the later rest', async (worker: QueuedWorker) => {
      worker.rest();
      await vi.advanceTimersByTimeAsync(IDLE_MS - 1);
      worker.rest();
      await vi.advanceTimersByTimeAsync(IDLE_MS - 1);
    }, [false], 0],
    ['a worker ended while resting leaves no timer to end the one started after it', async (worker: QueuedWorker) => {
      worker.rest();
      worker.end();
      worker.take();
      await vi.advanceTimersByTimeAsync(IDLE_MS);
    }, [true, false], 1],
  ] as const)('%s', async (_case, act, terminated, ends) => {
    vi.useFakeTimers();
    const { worker, started, ends: heard } = shared();
    worker.take();
    await act(worker);
    expect(started.map((fake) => fake.terminated)).toEqual(terminated);
    expect(heard).toHaveLength(ends);
  });
});
