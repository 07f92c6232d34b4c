// The page side of the mesh compare, over a fake worker that the test answers by hand.
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { MeshCompareRequest, MeshCompareResult } from '../../../web-workers/meshCompareProtocol';
import { COMPARE_FAILED, runMeshCompare } from './meshCompareWorker';

class FakeWorker {
  static started: FakeWorker[] = [];
  onmessage: ((event: { data: MeshCompareResult }) => void) | null = null;
  onerror: ((event: { message: string; preventDefault(): void }) => void) | null = null;
  received: { message: MeshCompareRequest; transfer: unknown }[] = [];
  terminated = false;

  constructor(
    readonly url: URL | string,
    readonly options: WorkerOptions,
  ) {
    FakeWorker.started.push(this);
  }
  postMessage(message: MeshCompareRequest, transfer?: Transferable[]) {
    this.received.push({ message: structuredClone(message, { transfer }), transfer });
  }
  terminate() {
    this.terminated = true;
  }
}

const REQUEST: MeshCompareRequest = {
  left: [{ position: new Float32Array([0, 0, 0, 1, 0, 0, 0, 1, 0]), index: new Uint32Array([0, 1, 2]), faces: [{ first: 0, last: 0, color: null }] }],
  right: [],
};
const ANSWER: MeshCompareResult = { ok: true, left: new Set(['0:0']), right: new Set(), numbers: { left: { volume: 0, size: [1, 1, 0] }, right: { volume: 0, size: [0, 0, 0] } }, frame: { min: [0, 0, 0], max: [1, 1, 0] } };
const only = () => {
  expect(FakeWorker.started).toHaveLength(1);
  return FakeWorker.started[0]!;
};

beforeEach(() => {
  FakeWorker.started = [];
  vi.stubGlobal('Worker', FakeWorker);
});
afterEach(() => vi.unstubAllGlobals());

describe('a mesh compare', () => {
  it('runs in a module worker of its own on a copy of the request, which is ended on its answer', async () => {
    const run = runMeshCompare(REQUEST, new AbortController().signal);
    const worker = only();
    expect(worker.options.type).toBe('module');
    expect(String(worker.url)).toMatch(/meshCompare\.worker/);
    expect(worker.received).toEqual([{ message: REQUEST, transfer: undefined }]);
    // Nothing left the page: the viewers keep drawing these meshes.
    expect(REQUEST.left[0]!.position).toHaveLength(9);
    worker.onmessage!({ data: ANSWER });
    await expect(run).resolves.toEqual(ANSWER);
    expect(worker.terminated).toBe(true);

    runMeshCompare(REQUEST, new AbortController().signal).catch(() => undefined);
    expect(FakeWorker.started).toHaveLength(2);
  });

  it.each<[string, (worker: FakeWorker) => void, string]>([
    ['a failed answer', (worker) => worker.onmessage!({ data: { ok: false, error: 'out of memory' } }), 'out of memory'],
    ['a worker error', (worker) => worker.onerror!({ message: 'script failed', preventDefault: () => undefined }), 'script failed'],
    ['a worker error without a message', (worker) => worker.onerror!({ message: '', preventDefault: () => undefined }), COMPARE_FAILED],
  ])('fails on %s and ends the worker', async (_, fail, message) => {
    const run = runMeshCompare(REQUEST, new AbortController().signal);
    fail(only());
    await expect(run).rejects.toThrow(message);
    expect(only().terminated).toBe(true);
  });

  it('is ended by its abort signal, and not started when the signal is already aborted', async () => {
    const controller = new AbortController();
    const run = runMeshCompare(REQUEST, controller.signal);
    controller.abort();
    await expect(run).rejects.toMatchObject({ name: 'AbortError', message: 'Aborted' });
    expect(only().terminated).toBe(true);

    await expect(runMeshCompare(REQUEST, controller.signal)).rejects.toMatchObject({ name: 'AbortError' });
    expect(FakeWorker.started).toHaveLength(1);
  });
});
