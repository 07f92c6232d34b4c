// The page side of the archive worker, over a fake worker that the test answers by hand.
import { describe, expect, it, vi } from 'vitest';
import { FakeWorkerBase, stubWorkers } from '../../tests/fakeWorker';
import { MAX_ARCHIVE_ENTRY_BYTES, type ArchiveEntry, type ArchiveWorkerReply, type ArchiveWorkerRequest } from '../../web-workers/archiveProtocol';

type Archives = typeof import('./archives');

class FakeWorker extends FakeWorkerBase<ArchiveWorkerReply> {
  declare static started: FakeWorker[];
  received: { message: ArchiveWorkerRequest; transfer: ArrayBuffer[] }[] = [];

  postMessage(message: ArchiveWorkerRequest, transfer: ArrayBuffer[]) {
    this.received.push({ message, transfer });
  }
  /** How many of the received requests carried archive bytes. */
  get bytesSent() {
    return this.received.filter((r) => r.message.bytes).length;
  }
}

const only = () => {
  expect(FakeWorker.started).toHaveLength(1);
  return FakeWorker.started[0]!;
};
const latest = () => FakeWorker.started.at(-1)!;
const flush = () => new Promise((resolve) => setImmediate(resolve));
const ok = (entries: ArchiveEntry[] = []): ArchiveWorkerReply => ({ ok: true, entries });

let archives: Archives;
stubWorkers(FakeWorker, async () => (archives = await import('./archives')));

describe('archive requests', () => {
  it('starts one module worker and runs requests strictly one after another', async () => {
    const bytes = new Uint8Array([1, 2, 3]);
    const first = archives.listArchive(bytes);
    const second = archives.listArchive(bytes);
    await flush();
    const worker = only();
    expect(worker.options.type).toBe('module');
    expect(String(worker.url)).toMatch(/archive\.worker/);
    expect(worker.received).toHaveLength(1);

    worker.reply(ok([{ index: 0, path: 'b', size: 1 }, { index: 1, path: 'a', size: 2 }]));
    expect(await first).toEqual([{ index: 1, path: 'a', size: 2 }, { index: 0, path: 'b', size: 1 }]);
    await flush();
    expect(worker.received).toHaveLength(2);
    worker.reply(ok());
    expect(await second).toEqual([]);
  });

  it('a failed request does not break the queue', async () => {
    const bytes = new Uint8Array([1]);
    const failing = archives.listArchive(bytes);
    const next = archives.listArchive(bytes);
    await flush();
    only().reply({ ok: false, code: 'encrypted' });
    await expect(failing).rejects.toEqual(new archives.ArchiveError('encrypted'));
    await flush();
    only().reply(ok());
    await expect(next).resolves.toEqual([]);
  });

  it('sends a copy of the bytes, once per archive, and again after a switch', async () => {
    const a = new Uint8Array([1, 2, 3]);
    const b = new Uint8Array([4, 5]);
    const order = [a, a, b, a, a];
    for (const bytes of order) {
      const pending = archives.listArchive(bytes);
      await flush();
      latest().reply(ok());
      await pending;
    }
    const sent = only().received.map((r) => (r.message.bytes ? [...new Uint8Array(r.message.bytes)] : null));
    expect(sent).toEqual([[1, 2, 3], null, [4, 5], [1, 2, 3], null]);
    // The transferred buffer is a copy; the caller's bytes stay whole.
    expect(only().received[0]!.transfer[0]).not.toBe(a.buffer);
    expect([...a]).toEqual([1, 2, 3]);
  });

  it('sends the bytes again after an error reply, and after a crash in a new worker', async () => {
    const bytes = new Uint8Array([9]);
    const failed = archives.listArchive(bytes);
    await flush();
    only().reply({ ok: false, error: 'The bundle could not be opened.' });
    await expect(failed).rejects.toThrow('The bundle could not be opened.');

    const again = archives.listArchive(bytes);
    await flush();
    expect(only().bytesSent).toBe(2);
    only().crash('out of memory');
    await expect(again).rejects.toThrow('out of memory');
    expect(only().terminated).toBe(true);

    const fresh = archives.listArchive(bytes);
    await flush();
    expect(FakeWorker.started).toHaveLength(2);
    expect(latest().bytesSent).toBe(1);
    latest().reply(ok());
    await expect(fresh).resolves.toEqual([]);
  });

  it('a crash without a message rejects with the standard text', async () => {
    const pending = archives.listArchive(new Uint8Array([1]));
    await flush();
    only().crash('');
    await expect(pending).rejects.toThrow('Archive worker failed');
  });

  it('ends the worker 30 s after its last answer; the next request starts another', async () => {
    vi.useFakeTimers();
    const bytes = new Uint8Array([1]);
    const first = archives.listArchive(bytes);
    await vi.advanceTimersByTimeAsync(0);
    only().reply(ok());
    await first;

    await vi.advanceTimersByTimeAsync(archives.ARCHIVE_WORKER_IDLE_MS - 1);
    expect(only().terminated).toBe(false);
    // A request in between cancels the idle timer and starts it again after its answer.
    const second = archives.listArchive(bytes);
    await vi.advanceTimersByTimeAsync(0);
    await vi.advanceTimersByTimeAsync(10);
    only().reply(ok());
    await second;
    await vi.advanceTimersByTimeAsync(archives.ARCHIVE_WORKER_IDLE_MS - 1);
    expect(only().terminated).toBe(false);
    await vi.advanceTimersByTimeAsync(1);
    expect(only().terminated).toBe(true);

    const third = archives.listArchive(bytes);
    await vi.advanceTimersByTimeAsync(0);
    expect(FakeWorker.started).toHaveLength(2);
    expect(latest().bytesSent).toBe(1);
    latest().reply(ok());
    await third;
  });
});

describe('listArchive and extractArchiveEntry', () => {
  it('refuses a list longer than the limit', async () => {
    const entries = Array.from({ length: archives.MAX_ARCHIVE_ENTRIES + 1 }, (_, i) => ({ index: i, path: `f${i}`, size: 0 }));
    const pending = archives.listArchive(new Uint8Array([1]));
    await flush();
    only().reply(ok(entries));
    await expect(pending).rejects.toEqual(new archives.ArchiveError('tooMany'));
  });

  it('extracts an entry and asks for it by its index, as paths may repeat', async () => {
    const pending = archives.extractArchiveEntry(new Uint8Array([1]), { index: 3, path: 'docs/a.txt', size: 2 });
    await flush();
    expect(only().received[0]!.message).toEqual({ op: 'extract', index: 3, bytes: expect.any(ArrayBuffer) });
    only().reply({ ok: true, data: new Uint8Array([7, 8]).buffer });
    expect([...(await pending)]).toEqual([7, 8]);
  });

  it.each([
    ['over 200 MiB', MAX_ARCHIVE_ENTRY_BYTES + 1, 'tooLarge'],
    ['of a size not known exactly', null, 'sizeUnknown'],
  ] as const)('refuses an entry %s without starting the worker', async (_case, size, code) => {
    await expect(archives.extractArchiveEntry(new Uint8Array([1]), { index: 0, path: 'big.step', size })).rejects.toEqual(new archives.ArchiveError(code));
    expect(FakeWorker.started).toHaveLength(0);
  });

  it.each([
    ['list', (a: Archives) => a.listArchive(new Uint8Array([1])), { ok: true, data: new ArrayBuffer(1) }],
    ['extract', (a: Archives) => a.extractArchiveEntry(new Uint8Array([1]), { index: 0, path: 'x', size: 1 }), ok()],
  ] as const)('a %s request answered with the wrong shape fails', async (_op, call, reply) => {
    const pending = call(archives);
    await flush();
    only().reply(reply as ArchiveWorkerReply);
    await expect(pending).rejects.toThrow('Unexpected archive worker response');
  });
});
