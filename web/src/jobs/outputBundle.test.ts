// The "Download all" bundle: entry paths, methods, times, and the size limit.
import { unzipSync } from 'fflate';
import { afterEach, beforeAll, describe, expect, it, vi } from 'vitest';
import { jobsBackend, seedFile, seedJob, signInUser, testQueryClient } from '../../tests/jobsBackend';
import { zipDirectory } from '../../tests/zipDirectory';
import type { JobArtifact } from '../data/records';

vi.mock('../data/backendClient', async () => (await import('../../tests/standinBackend')).standinBackendModule());

const backend = await jobsBackend();
const { standin } = backend;
const { BUNDLE_LIMIT, BundleTooLargeError, bundleEntryPaths, downloadArtifact, downloadBundle, zipArtifacts, zipEntryPath } = await import('./outputBundle');
const { queryKeys } = await import('../data/queryKeys');

let owner: string;
beforeAll(async () => {
  owner = await signInUser(backend);
});
afterEach(() => vi.restoreAllMocks());

describe('entry paths', () => {
  it.each([
    [['report.pdf', 'report.pdf', 'report.pdf'], ['report.pdf', 'report (2).pdf', 'report (3).pdf']],
    [['a.txt', 'a (2).txt', 'a.txt'], ['a.txt', 'a (2).txt', 'a (3).txt']],
    [['../x/./y.dxf', '///', '\\\\'], ['x/y.dxf', 'file', 'file (2)']],
    [['dir/.env', 'dir/.env'], ['dir/.env', 'dir/.env (2)']],
    [['README', 'README', 'a.tar.gz', 'a.tar.gz', 'v1.2/notes'], ['README', 'README (2)', 'a.tar.gz', 'a.tar (2).gz', 'v1.2/notes']],
    [['x\\y.md', 'x/y.md'], ['x/y.md', 'x/y (2).md']],
  ])('%j give %j', (names, paths) => {
    expect(bundleEntryPaths(names)).toEqual(paths);
  });

  it('a name of only separators and dots gives "file"', () => {
    expect(zipEntryPath('/./../')).toBe('file');
  });
});

describe('zipArtifacts', () => {
  it('keeps the order and every name, stores compressed formats, deflates the rest, and carries each entry\'s time', async () => {
    const text = new TextEncoder().encode('notes '.repeat(200));
    const modified = new Date(2026, 2, 14, 9, 26, 54);
    const entries = ['Model.STEP', 'notes.md', 'photo.JPG', 'sheet.pdf', 'cut.dxf', '2', '__proto__'].map((name) => ({ name, bytes: text, modified }));
    const zip = await zipArtifacts(entries);
    const directory = zipDirectory(zip);
    expect(directory.map((entry) => [entry.path, entry.method])).toEqual([
      ['Model.STEP', 0],
      ['notes.md', 8],
      ['photo.JPG', 0],
      ['sheet.pdf', 0],
      ['cut.dxf', 8],
      ['2', 8],
      ['__proto__', 8],
    ]);
    expect(directory[1]!.modified).toEqual({ year: 2026, month: 3, day: 14, hour: 9, minute: 26, second: 54 });
    const unpacked = unzipSync(zip, { filter: (file) => file.name === 'notes.md' || file.name === 'Model.STEP' });
    expect(new TextDecoder().decode(unpacked['notes.md'])).toBe('notes '.repeat(200));
    expect(unpacked['Model.STEP']).toEqual(text);
  });


  it('deflates a large entry off the thread, leaving the caller\'s bytes whole', async () => {
    const large = new TextEncoder().encode('0123456789abcdef'.repeat(20_000));
    const zip = await zipArtifacts([{ name: 'big.csv', bytes: large, modified: new Date() }, { name: 'small.txt', bytes: new Uint8Array([1]), modified: new Date() }]);
    expect(large.length).toBe(320_000);
    expect(zip.length).toBeLessThan(large.length / 10);
    expect(unzipSync(zip)).toEqual({ 'big.csv': large, 'small.txt': new Uint8Array([1]) });
  });
});

describe('downloadBundle', () => {
  function outputsOf(sizes: (number | null)[]) {
    const job = seedJob(standin, owner, { status: 'succeeded' });
    return sizes.map((size, i) => seedFile(standin, String(job.id), `${job.id}/output/f${i}.txt`, { kind: 'output', name: `f${i}.txt`, size_bytes: size }) as unknown as JobArtifact);
  }
  const downloads = () => standin.calls('storage').filter((e) => e.method === 'GET').length;

  it('packs recorded sizes of exactly 1 GiB, fetching each file through the byte cache', async () => {
    const outputs = outputsOf([BUNDLE_LIMIT - 100, 60, 40]);
    const client = testQueryClient();
    client.setQueryData(queryKeys.artifactBytes(outputs[0]!.storage_path), new TextEncoder().encode('cached'));
    const before = downloads();
    let saved: { blob: Blob; name: string } | null = null;
    const path = await downloadBundle(client, 'Job outputs.zip', outputs, async (blob, name) => {
      saved = { blob, name };
      return `/downloads/${name}`;
    });
    expect(path).toBe('/downloads/Job outputs.zip');
    expect(downloads() - before).toBe(2);
    expect(saved!.blob.type).toBe('application/zip');
    const unpacked = unzipSync(new Uint8Array(await saved!.blob.arrayBuffer()));
    expect(new TextDecoder().decode(unpacked['f0.txt'])).toBe('cached');
    expect(Object.keys(unpacked)).toEqual(['f0.txt', 'f1.txt', 'f2.txt']);
    expect(client.getQueryData(queryKeys.artifactBytes(outputs[2]!.storage_path))).toBeDefined();
  });

  it('refuses one byte more before anything is fetched', async () => {
    const outputs = outputsOf([BUNDLE_LIMIT - 100, 101, null]);
    const before = downloads();
    const save = vi.fn();
    await expect(downloadBundle(testQueryClient(), 'x.zip', outputs, save)).rejects.toBeInstanceOf(BundleTooLargeError);
    expect(downloads()).toBe(before);
    expect(save).not.toHaveBeenCalled();
  });

  it('counts the bytes as they arrive when the rows understate them', async () => {
    const outputs = outputsOf([null, null, null]);
    const client = testQueryClient();
    // Zero-filled and never touched, so the machine does not commit the memory.
    client.setQueryData(queryKeys.artifactBytes(outputs[0]!.storage_path), new Uint8Array(BUNDLE_LIMIT));
    const before = downloads();
    const save = vi.fn();
    await expect(downloadBundle(client, 'x.zip', outputs, save)).rejects.toBeInstanceOf(BundleTooLargeError);
    expect(downloads() - before).toBe(1);
    expect(save).not.toHaveBeenCalled();
  });
});

it('downloadArtifact saves one file under the name given, straight from storage', async () => {
  const [output] = (() => {
    const job = seedJob(standin, owner, { status: 'succeeded' });
    return [seedFile(standin, String(job.id), `${job.id}/output/u-r.md`, { kind: 'output', name: 'reports/r.md', mime_type: 'text/markdown' }, '# R') as unknown as JobArtifact];
  })();
  const save = vi.fn(async (_blob: Blob, name: string) => name);
  expect(await downloadArtifact(output!, 'Bracket - r-R1.md', save)).toBe('Bracket - r-R1.md');
  expect(await save.mock.calls[0]![0].text()).toBe('# R');
  expect(save.mock.calls[0]![0].type).toBe('text/markdown');
});
