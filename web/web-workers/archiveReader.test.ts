// The archive reader over the real libarchive module, in Node, on archives made here.
import { execFileSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, readFileSync, rmSync, symlinkSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { strToU8, zipSync, type Zippable } from 'fflate';
import libarchive from 'libarchive.js/src/webworker/wasm-gen/libarchive.js';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { tarArchive } from '../tests/tarArchive';
import type { ArchiveWorkerReply } from './archiveProtocol';
import { createArchiveReader, type LibarchiveModule } from './archiveReader';

const require = createRequire(import.meta.url);
const wasmBinary = readFileSync(require.resolve('libarchive.js/src/webworker/wasm-gen/libarchive.wasm'));
const loadModule = () => libarchive({ wasmBinary, print: () => undefined, printErr: () => undefined }) as Promise<LibarchiveModule>;

let work: string;
beforeAll(() => {
  work = mkdtempSync(join(tmpdir(), 'corvane-archive-'));
  const tree = join(work, 'tree');
  mkdirSync(join(tree, 'docs', 'empty'), { recursive: true });
  writeFileSync(join(tree, 'docs', 'b.txt'), 'bee');
  writeFileSync(join(tree, 'a.txt'), 'hello');
  symlinkSync('a.txt', join(tree, 'link.txt'));
});
afterAll(() => rmSync(work, { recursive: true, force: true }));

/** Runs a tool in the work folder and answers the archive it made. */
function made(name: string, command: string, args: string[], cwd = join(work, 'tree')): ArrayBuffer {
  execFileSync(command, args, { cwd, stdio: 'ignore' });
  return bytesOf(readFileSync(join(work, name)));
}

// A copy: a Buffer read from a file may be a view of a larger shared pool.
const bytesOf = (bytes: Uint8Array): ArrayBuffer => new Uint8Array(bytes).buffer;
const text = (reply: ArchiveWorkerReply) => ('data' in reply ? new TextDecoder().decode(reply.data) : reply);
const withoutIndex = (reply: ArchiveWorkerReply) => ('entries' in reply ? reply.entries.map(({ path, size }) => ({ path, size })) : reply);
const indexOf = (reply: ArchiveWorkerReply, path: string) => ('entries' in reply ? reply.entries.find((entry) => entry.path === path)?.index : undefined);
const sortedEntries = (reply: ArchiveWorkerReply) => {
  const entries = withoutIndex(reply);
  return Array.isArray(entries) ? entries.sort((a, b) => a.path.localeCompare(b.path)) : entries;
};

// A ZIP whose link entry carries the Unix link type in its external attributes.
function fflateZip(): ArrayBuffer {
  const files: Zippable = {
    'a.txt': strToU8('hello'),
    'docs/': new Uint8Array(0),
    'docs/empty/': new Uint8Array(0),
    'docs/b.txt': strToU8('bee'),
    'link.txt': [strToU8('a.txt'), { os: 3, attrs: (0o120777 << 16) >>> 0 }],
  };
  return bytesOf(zipSync(files));
}

const EXPECTED = [
  { path: 'a.txt', size: 5 },
  { path: 'docs/b.txt', size: 3 },
];

describe('the archive reader over libarchive', () => {
  const formats: [string, () => ArrayBuffer][] = [
    ['zip (fflate)', fflateZip],
    ['tar.gz', () => made('t.tar.gz', 'tar', ['-czf', '../t.tar.gz', 'a.txt', 'docs', 'link.txt'])],
    ['tar.xz', () => made('t.tar.xz', 'tar', ['-cJf', '../t.tar.xz', 'a.txt', 'docs', 'link.txt'])],
    ['7z', () => made('t.7z', '7z', ['a', '-snl', '../t.7z', 'a.txt', 'docs', 'link.txt'])],
  ];

  it.each(formats)('%s: lists regular files only, and extracts one', async (_format, make) => {
    const read = createArchiveReader(loadModule);
    const listed = await read({ op: 'list', bytes: make() });
    expect(sortedEntries(listed.reply)).toEqual(EXPECTED);

    // The archive stays held: later requests come without bytes. The folders and the link take
    // no index: past the regular files there is nothing.
    expect(text((await read({ op: 'extract', index: indexOf(listed.reply, 'docs/b.txt') })).reply)).toBe('bee');
    expect((await read({ op: 'extract', index: EXPECTED.length })).reply).toEqual({ ok: false, code: 'notFound' });
  });

  it('transfers the extracted bytes', async () => {
    const read = createArchiveReader(loadModule);
    const answer = await read({ op: 'extract', index: 0, bytes: fflateZip() });
    expect(answer.transfer).toHaveLength(1);
    expect('data' in answer.reply && answer.transfer[0] === answer.reply.data).toBe(true);
  });

  it('an encrypted zip answers encrypted for listing and for extracting', async () => {
    const bytes = made('enc.zip', 'zip', ['-q', '-P', 'secret', '../enc.zip', 'a.txt']);
    const read = createArchiveReader(loadModule);
    expect((await read({ op: 'list', bytes })).reply).toEqual({ ok: false, code: 'encrypted' });
    expect((await read({ op: 'extract', index: 0 })).reply).toEqual({ ok: false, code: 'encrypted' });
  });

  it('a missing entry answers not found', async () => {
    const read = createArchiveReader(loadModule);
    expect((await read({ op: 'extract', index: 99, bytes: fflateZip() })).reply).toEqual({ ok: false, code: 'notFound' });
  });

  it('new bytes replace the held archive', async () => {
    const read = createArchiveReader(loadModule);
    await read({ op: 'list', bytes: fflateZip() });
    const other = bytesOf(zipSync({ 'only.md': strToU8('# x') }));
    expect((await read({ op: 'list', bytes: other })).reply).toEqual({ ok: true, entries: [{ index: 0, path: 'only.md', size: 3 }] });
    expect((await read({ op: 'extract', index: 1 })).reply).toEqual({ ok: false, code: 'notFound' });
  });

  it('10,000 files are listed; 10,001 empty files answer too many', async () => {
    const many = (count: number) => {
      const files: Zippable = {};
      for (let i = 0; i < count; i++) files[`f${i}.txt`] = new Uint8Array(0);
      return bytesOf(zipSync(files, { level: 0 }));
    };
    const read = createArchiveReader(loadModule);
    const listed = (await read({ op: 'list', bytes: many(10_000) })).reply;
    expect('entries' in listed && listed.entries.length).toBe(10_000);
    expect((await read({ op: 'list', bytes: many(10_001) })).reply).toEqual({ ok: false, code: 'tooMany' });
  });

  it.each([
    ['no archive was ever sent', undefined, 'No bundle loaded.'],
    ['the bytes are no archive', bytesOf(new TextEncoder().encode('this is not an archive at all, just some text')), 'The bundle could not be opened.'],
  ])('%s: answers the error', async (_case, bytes, error) => {
    const read = createArchiveReader(loadModule);
    expect((await read({ op: 'list', ...(bytes ? { bytes } : {}) })).reply).toEqual({ ok: false, error });
  });

  it('a 3 GiB entry (a sparse file in a small tar) is listed with its size', async () => {
    const bytes = made('sparse.tar', 'sh', ['-c', 'truncate -s 3G ../sparse && tar --sparse -cf ../sparse.tar -C .. sparse && rm ../sparse']);
    const read = createArchiveReader(loadModule);
    expect((await read({ op: 'list', bytes })).reply).toEqual({ ok: true, entries: [{ index: 0, path: 'sparse', size: 3 * 1024 ** 3 }] });
  });

  it('of two entries with one path, each index gives its own entry', async () => {
    // A sparse 250 MiB file (a few bytes in the tar), then a small file of the same name.
    const bytes = bytesOf(
      tarArchive([
        { path: 'report.html', size: 250 * 1024 ** 2, offset: 0, data: strToU8('<p>big</p>') },
        { path: 'report.html', data: strToU8('<p>small</p>') },
      ]),
    );
    const read = createArchiveReader(loadModule);
    expect((await read({ op: 'list', bytes })).reply).toEqual({
      ok: true,
      entries: [
        { index: 0, path: 'report.html', size: 262_144_000 },
        { index: 1, path: 'report.html', size: 12 },
      ],
    });
    expect(text((await read({ op: 'extract', index: 1 })).reply)).toBe('<p>small</p>');
    expect((await read({ op: 'extract', index: 0 })).reply).toEqual({ ok: false, code: 'tooLarge' });
  });

  // The module's glue hands sizes over as their low 32 bits: 4 GiB + 12 would read as 12.
  it.each([
    ['4 GiB and 12 bytes: listed with its size, refused as too large', 4 * 1024 ** 3 + 12, 4 * 1024 ** 3 + 12, 'tooLarge'],
    ['2^53 + 2 bytes, more than a number holds exactly: listed without a size, refused', 2n ** 53n + 2n, null, 'sizeUnknown'],
  ] as const)('a sparse entry of %s', async (_case, size, listed, code) => {
    const bytes = bytesOf(
      tarArchive([
        { path: 'big.bin', size, offset: 0, data: strToU8('hello world!') },
        { path: 'after.txt', data: strToU8('after') },
      ]),
    );
    const read = createArchiveReader(loadModule);
    expect((await read({ op: 'list', bytes })).reply).toEqual({
      ok: true,
      entries: [
        { index: 0, path: 'big.bin', size: listed },
        { index: 1, path: 'after.txt', size: 5 },
      ],
    });
    expect((await read({ op: 'extract', index: 0 })).reply).toEqual({ ok: false, code });
    expect(text((await read({ op: 'extract', index: 1 })).reply)).toBe('after');
  });

  it('a module that fails to load answers its error and is loaded again next time', async () => {
    let loads = 0;
    const read = createArchiveReader(() => (++loads === 1 ? Promise.reject(new Error('no wasm')) : loadModule()));
    expect((await read({ op: 'list', bytes: fflateZip() })).reply).toEqual({ ok: false, error: 'no wasm' });
    expect(sortedEntries((await read({ op: 'list', bytes: fflateZip() })).reply)).toEqual(EXPECTED);
  });

  it('a truncated archive answers an error, not a short list', async () => {
    const whole = new Uint8Array(made('cut.tar.gz', 'tar', ['-czf', '../cut.tar.gz', 'a.txt', 'docs']));
    const read = createArchiveReader(loadModule);
    const reply = (await read({ op: 'list', bytes: bytesOf(whole.subarray(0, Math.floor(whole.length / 2))) })).reply;
    expect(reply.ok).toBe(false);
    expect('error' in reply && reply.error.length > 0).toBe(true);
  });
});
