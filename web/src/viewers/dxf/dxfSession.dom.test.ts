// A drawing whose reading never ends is stopped at the time limit: its worker is ended and the
// viewer is told why, in the drawing failure's words.
import { afterEach, beforeEach, expect, test, vi } from 'vitest';
import { DXF_WORK_LIMIT_MS, openDxf } from './dxfSession';

// The library stands in as a viewer whose load starts its worker and never hears back.
vi.mock('dxf-viewer', () => ({
  DxfViewer: class {
    Load({ workerFactory }: { workerFactory: () => Worker }) {
      workerFactory();
      return new Promise(() => undefined);
    }
    GetRenderer = () => null;
    GetCanvas = () => null;
    Destroy() {}
  },
}));

const workers: { terminated: boolean }[] = [];

beforeEach(() => {
  vi.useFakeTimers();
  vi.stubGlobal(
    'Worker',
    class {
      terminated = false;
      constructor() {
        workers.push(this);
      }
      terminate() {
        this.terminated = true;
      }
    },
  );
  URL.createObjectURL = () => 'blob:drawing';
  URL.revokeObjectURL = () => undefined;
});

afterEach(() => {
  vi.useRealTimers();
  vi.unstubAllGlobals();
  workers.length = 0;
});

test('a drawing still being read at the time limit ends with the failure, its worker ended', async () => {
  const session = openDxf(document.createElement('div'), new TextEncoder().encode('0\nEOF\n'));
  let outcome: unknown;
  void session.loaded.then((result) => (outcome = result));
  await vi.advanceTimersByTimeAsync(DXF_WORK_LIMIT_MS - 1);
  expect(outcome).toBeUndefined();
  expect(workers.map((worker) => worker.terminated)).toEqual([false]);

  await vi.advanceTimersByTimeAsync(1);
  expect(outcome).toEqual({ ok: false, message: 'The drawing could not be read: drawing it takes longer than 30 s.' });
  expect(workers.map((worker) => worker.terminated)).toEqual([true]);
  session.close();
});

test('a drawing closed before the limit leaves no timer behind', async () => {
  const session = openDxf(document.createElement('div'), new TextEncoder().encode('0\nEOF\n'));
  session.close();
  expect(vi.getTimerCount()).toBe(0);
});
