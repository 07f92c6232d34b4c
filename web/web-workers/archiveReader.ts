// The archive worker's work, over libarchive compiled to WebAssembly: it holds one archive in
// the module's memory and answers list and extract requests about it. The module is loaded by
// the caller (the worker entry in a browser, a test in Node), so this file runs in both.
import {
  MAX_ARCHIVE_ENTRIES,
  MAX_ARCHIVE_ENTRY_BYTES,
  type ArchiveEntry,
  type ArchiveErrorCode,
  type ArchiveWorkerReply,
  type ArchiveWorkerRequest,
} from './archiveProtocol';

/** The part of the module's own glue that the reader uses. */
export interface LibarchiveModule {
  HEAPU8: Uint8Array;
  cwrap(name: string, returns: 'number' | 'string' | null, args: string[]): (...args: unknown[]) => unknown;
}

/** What a request answers, and the buffers to transfer with it. */
export interface ArchiveAnswer {
  reply: ArchiveWorkerReply;
  transfer: ArrayBuffer[];
}

// libarchive's file type of a regular file (AE_IFREG); directories, links and devices are skipped.
const REGULAR_FILE = 0o100000;
const LOCALE = 'en_US.UTF-8';

interface Calls {
  malloc(size: number): number;
  free(pointer: number): void;
  open(pointer: number, length: number, passphrase: string | null, locale: string): number;
  close(archive: number): void;
  nextEntry(archive: number): number;
  skip(archive: number): number;
  readData(archive: number, size: number): number;
  hasEncryptedEntries(archive: number): number;
  entryPath(entry: number): string;
  entrySize(entry: number): number;
  entryType(entry: number): number;
  error(archive: number): string;
}

function bind(module: LibarchiveModule): Calls {
  const call = <T>(name: string, returns: 'number' | 'string' | null, args: string[]) => module.cwrap(name, returns, args) as (...args: never[]) => T;
  return {
    malloc: call('malloc', 'number', ['number']),
    free: call('free', null, ['number']),
    open: call('archive_open', 'number', ['number', 'number', 'string', 'string']),
    close: call('archive_close', null, ['number']),
    nextEntry: call('get_next_entry', 'number', ['number']),
    skip: call('archive_read_data_skip', 'number', ['number']),
    readData: call('get_filedata', 'number', ['number', 'number']),
    hasEncryptedEntries: call('archive_read_has_encrypted_entries', 'number', ['number']),
    entryPath: call('archive_entry_pathname', 'string', ['number']),
    entrySize: call('archive_entry_size', 'number', ['number']),
    entryType: call('archive_entry_filetype', 'number', ['number']),
    error: call('archive_error_string', 'string', ['number']),
  };
}

// Where this build of libarchive keeps an entry's size, a 64-bit integer. `archive_entry_size`
// reads it from there, but the module's glue hands over only its low 32 bits.
const ENTRY_SIZE_FIELD = 104;

/**
 * The entry's size in bytes, read whole from the entry itself; null when it cannot be known
 * exactly: the field's low half is not what `archive_entry_size` answers (so the field is not
 * where this build keeps it), or the size is negative or more than a number holds exactly.
 */
function entrySize(module: LibarchiveModule, calls: Calls, entry: number): number | null {
  const view = new DataView(module.HEAPU8.buffer);
  const low = view.getUint32(entry + ENTRY_SIZE_FIELD, true);
  const high = view.getInt32(entry + ENTRY_SIZE_FIELD + 4, true);
  if (low !== calls.entrySize(entry) >>> 0 || high < 0 || high >= 2 ** 21) return null;
  return high * 2 ** 32 + low;
}

const refused = (code: ArchiveErrorCode): ArchiveAnswer => ({ reply: { ok: false, code }, transfer: [] });

const isRegularFile = (calls: Calls, entry: number) => (calls.entryType(entry) & 0o170000) === REGULAR_FILE;

/**
 * Answers the worker's requests one after another. The module is loaded on the first request;
 * a module that crashed (a WebAssembly trap) is loaded afresh on the next one.
 */
export function createArchiveReader(loadModule: () => Promise<LibarchiveModule>): (request: ArchiveWorkerRequest) => Promise<ArchiveAnswer> {
  let loaded: Promise<{ module: LibarchiveModule; calls: Calls }> | undefined;
  let held: { pointer: number; length: number } | undefined;
  let queue: Promise<unknown> = Promise.resolve();

  async function answer(request: ArchiveWorkerRequest): Promise<ArchiveAnswer> {
    loaded ??= loadModule().then(
      (module) => ({ module, calls: bind(module) }),
      (error: unknown) => {
        // A module that failed to load is tried again on the next request.
        loaded = undefined;
        throw error;
      },
    );
    const { module, calls } = await loaded;
    if (request.bytes) hold(module, calls, new Uint8Array(request.bytes));
    if (!held) throw new Error('No bundle loaded.');
    const archive = held;

    // Encryption shows in the first entry's header; every open is closed before the answer.
    const encrypted = withOpen(calls, archive, (handle) => {
      calls.nextEntry(handle);
      return calls.hasEncryptedEntries(handle) > 0;
    });
    if (encrypted) return refused('encrypted');
    return request.op === 'list' ? list(module, calls, archive) : extract(module, calls, archive, request.index ?? -1);
  }

  function hold(module: LibarchiveModule, calls: Calls, bytes: Uint8Array): void {
    if (held) calls.free(held.pointer);
    held = undefined;
    let pointer = 0;
    try {
      pointer = calls.malloc(Math.max(bytes.length, 1));
    } catch {
      pointer = 0;
    }
    if (!pointer) throw new Error('Not enough memory for the bundle.');
    module.HEAPU8.set(bytes, pointer);
    held = { pointer, length: bytes.length };
  }

  return (request) => {
    const next = queue.then(() =>
      answer(request).catch((error: unknown): ArchiveAnswer => {
        if (error instanceof WebAssembly.RuntimeError) {
          // The module's state is unknown after a trap; start over with a fresh one. The page
          // sends the bytes again after any error reply.
          loaded = undefined;
          held = undefined;
        }
        return { reply: { ok: false, error: error instanceof Error ? error.message : String(error) }, transfer: [] };
      }),
    );
    queue = next;
    return next;
  };
}

function withOpen<T>(calls: Calls, archive: { pointer: number; length: number }, use: (handle: number) => T): T {
  const handle = calls.open(archive.pointer, archive.length, null, LOCALE);
  // A failed open still gives a handle, with its error set; reading from it would crash.
  if (!handle || calls.error(handle)) {
    if (handle) calls.close(handle);
    throw new Error('The bundle could not be opened.');
  }
  try {
    return use(handle);
  } finally {
    calls.close(handle);
  }
}

/** The entries walk ends at the archive's end; an error on the way is the archive's own text. */
function failIfBroken(calls: Calls, handle: number): void {
  const error = calls.error(handle);
  if (error) throw new Error(error);
}

function list(module: LibarchiveModule, calls: Calls, archive: { pointer: number; length: number }): ArchiveAnswer {
  return withOpen(calls, archive, (handle): ArchiveAnswer => {
    const entries: ArchiveEntry[] = [];
    for (let entry = calls.nextEntry(handle); entry; entry = calls.nextEntry(handle)) {
      if (isRegularFile(calls, entry)) {
        // Stop here rather than walk a hostile archive's millions of headers.
        if (entries.length === MAX_ARCHIVE_ENTRIES) return refused('tooMany');
        entries.push({ index: entries.length, path: calls.entryPath(entry), size: entrySize(module, calls, entry) });
      }
      calls.skip(handle);
    }
    failIfBroken(calls, handle);
    return { reply: { ok: true, entries }, transfer: [] };
  });
}

/** The regular file at `index`, counted as the list counts them: paths may repeat, places do not. */
function extract(module: LibarchiveModule, calls: Calls, archive: { pointer: number; length: number }, index: number): ArchiveAnswer {
  return withOpen(calls, archive, (handle): ArchiveAnswer => {
    let place = -1;
    for (let entry = calls.nextEntry(handle); entry; entry = calls.nextEntry(handle)) {
      if (isRegularFile(calls, entry) && ++place === index) return readEntry(module, calls, handle, entry);
      calls.skip(handle);
    }
    failIfBroken(calls, handle);
    return refused('notFound');
  });
}

function readEntry(module: LibarchiveModule, calls: Calls, handle: number, entry: number): ArchiveAnswer {
  // The read takes exactly this many bytes, as a 32-bit length: a size not known exactly, or
  // too large, would give other bytes than the entry's.
  const size = entrySize(module, calls, entry);
  if (size === null) return refused('sizeUnknown');
  if (size > MAX_ARCHIVE_ENTRY_BYTES) return refused('tooLarge');
  const pointer = calls.readData(handle, size);
  if (pointer < 0) throw new Error(calls.error(handle) || 'The file could not be read from the bundle.');
  const data = module.HEAPU8.slice(pointer, pointer + size);
  calls.free(pointer);
  return { reply: { ok: true, data: data.buffer }, transfer: [data.buffer] };
}
