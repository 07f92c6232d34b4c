// Reading archives on the page: one shared archive worker for every screen, asked one request
// at a time. The worker keeps the last archive it was sent, so the bytes cross over again only
// when the archive changes; it is ended after a while without requests and replaced after a crash.
import {
  MAX_ARCHIVE_ENTRIES,
  MAX_ARCHIVE_ENTRY_BYTES,
  type ArchiveEntry,
  type ArchiveErrorCode,
  type ArchiveWorkerReply,
  type ArchiveWorkerRequest,
} from '../../web-workers/archiveProtocol';
import { queuedWorker } from './queuedWorker';

export { MAX_ARCHIVE_ENTRIES, MAX_ARCHIVE_ENTRY_BYTES, type ArchiveEntry, type ArchiveErrorCode };

export const ARCHIVE_WORKER_IDLE_MS = 30_000;

/** A failure with a text of its own for users (`archiveErrorText`); the message is the code. */
export class ArchiveError extends Error {
  constructor(readonly code: ArchiveErrorCode) {
    super(code);
    this.name = 'ArchiveError';
  }
}

type ArchiveSuccess = Extract<ArchiveWorkerReply, { ok: true }>;

// The caller's bytes last sent to the running worker, held weakly: a new archive is a new object.
let lastSent: WeakRef<Uint8Array> | undefined;

const archiveWorker = queuedWorker({
  start: () => new Worker(new URL('../../web-workers/archive.worker.ts', import.meta.url), { type: 'module', name: 'archive' }),
  idleMs: ARCHIVE_WORKER_IDLE_MS,
  // A new worker holds no archive.
  onEnd: () => (lastSent = undefined),
});

/** Sends one request to the shared worker, after every request before it has been answered. */
export function archiveWorkerRequest(bytes: Uint8Array, request: Omit<ArchiveWorkerRequest, 'bytes'>): Promise<ArchiveSuccess> {
  return archiveWorker.queue(() => send(bytes, request));
}

function send(bytes: Uint8Array, request: Omit<ArchiveWorkerRequest, 'bytes'>): Promise<ArchiveSuccess> {
  const current = archiveWorker.take();
  return new Promise<ArchiveSuccess>((resolve, reject) => {
    const detach = () => {
      current.onmessage = null;
      current.onerror = null;
    };
    current.onmessage = (event: MessageEvent<ArchiveWorkerReply>) => {
      detach();
      archiveWorker.rest();
      const reply = event.data;
      if (reply.ok) resolve(reply);
      else if ('code' in reply) reject(new ArchiveError(reply.code));
      else {
        // The worker may no longer hold the archive; the next request sends it again.
        lastSent = undefined;
        reject(new Error(reply.error));
      }
    };
    current.onerror = (event: ErrorEvent) => {
      detach();
      event.preventDefault();
      archiveWorker.end();
      reject(new Error(event.message || 'Archive worker failed'));
    };
    const message: ArchiveWorkerRequest = { ...request };
    const transfer: ArrayBuffer[] = [];
    if (lastSent?.deref() !== bytes) {
      // A copy crosses over, so the caller's bytes stay usable.
      const copy = bytes.slice();
      message.bytes = copy.buffer;
      transfer.push(copy.buffer);
      lastSent = new WeakRef(bytes);
    }
    try {
      current.postMessage(message, transfer);
    } catch (error) {
      detach();
      lastSent = undefined;
      reject(error);
    }
  });
}

function unexpected(): Error {
  return new Error('Unexpected archive worker response');
}

/** The archive's regular files, sorted by path; each keeps its `index` for extracting it. */
export async function listArchive(bytes: Uint8Array): Promise<ArchiveEntry[]> {
  const reply = await archiveWorkerRequest(bytes, { op: 'list' });
  if (!('entries' in reply)) throw unexpected();
  if (reply.entries.length > MAX_ARCHIVE_ENTRIES) throw new ArchiveError('tooMany');
  return [...reply.entries].sort((a, b) => a.path.localeCompare(b.path));
}

/**
 * One entry's bytes, asked for by its index (paths may repeat). An entry of unknown size, or too
 * large to view, is refused without asking the worker.
 */
export async function extractArchiveEntry(bytes: Uint8Array, entry: ArchiveEntry): Promise<Uint8Array> {
  if (entry.size === null) throw new ArchiveError('sizeUnknown');
  if (entry.size > MAX_ARCHIVE_ENTRY_BYTES) throw new ArchiveError('tooLarge');
  const reply = await archiveWorkerRequest(bytes, { op: 'extract', index: entry.index });
  if (!('data' in reply)) throw unexpected();
  return new Uint8Array(reply.data);
}
