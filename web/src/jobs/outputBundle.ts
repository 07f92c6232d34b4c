// "Download all": a version's output files packed into one ZIP file, with unique entry paths,
// already compressed formats stored as they are, and a size limit checked before any fetch.
import type { QueryClient } from '@tanstack/react-query';
import { AsyncZipDeflate, Zip, ZipDeflate, ZipPassThrough } from 'fflate';
import type { Getter } from 'jotai';
import { atomWithMutation, queryClientAtom } from 'jotai-tanstack-query';
import { downloadAskAtom, downloadDirAtom } from '../platform/preferences';
import { mutationKeys } from '../data/mutationKeys';
import type { JobArtifact } from '../data/records';
import { artifactBytesQuery, downloadStoredBytes } from '../data/storedBytes';
import { saveDownload } from '../ui/downloads';
import { splitExtension } from '../ui/fileNames';

/** Entry paths stored without compression: formats that are compressed already. */
export const COMPRESSED_NAME_PATTERN = /\.(zip|7z|rar|gz|tgz|bz2|xz|png|jpg|jpeg|gif|webp|pdf|mp4|step|stp)$/i;
/** The most a bundle may hold, in bytes; exactly this much is allowed. */
export const BUNDLE_LIMIT = 1_073_741_824;
const DEFLATE_LEVEL = 6;

/** A bundle over the limit; screens show their own text for it. */
export class BundleTooLargeError extends Error {
  constructor() {
    super('');
    this.name = 'BundleTooLargeError';
  }
}

export interface BundleEntry {
  /** The artifact's display name, which may contain "/". */
  name: string;
  bytes: Uint8Array;
  modified: Date | string;
}

/** Saves a file as the download routine does: the saved path, or null when the user cancelled. */
export type SaveDownload = (blob: Blob, name: string) => Promise<string | null>;

/** The name as a relative entry path: no empty, "." or ".." parts; "file" when nothing is left. */
export function zipEntryPath(name: string): string {
  const parts = name.split(/[/\\]+/).filter((part) => part !== '' && part !== '.' && part !== '..');
  return parts.join('/') || 'file';
}

/** The entry's extension starts at the last dot that comes after the first character of the last part. */
function splitEntryPath(path: string): { base: string; extension: string } {
  const slash = path.lastIndexOf('/');
  const { stem, extension } = splitExtension(path.slice(slash + 1));
  return { base: path.slice(0, slash + 1) + stem, extension };
}

/** The entry paths of the names in order; a path already given out gets " (2)", " (3)", … */
export function bundleEntryPaths(names: readonly string[]): string[] {
  const taken = new Set<string>();
  return names.map((name) => {
    let path = zipEntryPath(name);
    if (taken.has(path)) {
      const { base, extension } = splitEntryPath(path);
      let n = 2;
      while (taken.has(`${base} (${n})${extension}`)) n++;
      path = `${base} (${n})${extension}`;
    }
    taken.add(path);
    return path;
  });
}

/** Entries at least this large are deflated off the page's thread. */
const ASYNC_DEFLATE_MIN = 160_000;

function concat(chunks: readonly Uint8Array[]): Uint8Array {
  const out = new Uint8Array(chunks.reduce((sum, chunk) => sum + chunk.length, 0));
  let at = 0;
  for (const chunk of chunks) {
    out.set(chunk, at);
    at += chunk.length;
  }
  return out;
}

/**
 * The bytes of a ZIP file holding the entries in their order. Entries are added one by one
 * rather than as one object keyed by path, where paths such as "2" would move to the front
 * and "__proto__" would be lost.
 */
export function zipArtifacts(entries: readonly BundleEntry[]): Promise<Uint8Array> {
  const paths = bundleEntryPaths(entries.map((entry) => entry.name));
  return new Promise((resolve, reject) => {
    const chunks: Uint8Array[] = [];
    const archive = new Zip((error, data, final) => {
      if (error) return reject(error);
      chunks.push(data);
      if (final) resolve(concat(chunks));
    });
    entries.forEach((entry, i) => {
      const path = paths[i]!;
      const file = COMPRESSED_NAME_PATTERN.test(path)
        ? new ZipPassThrough(path)
        : entry.bytes.length < ASYNC_DEFLATE_MIN
          ? new ZipDeflate(path, { level: DEFLATE_LEVEL })
          : new AsyncZipDeflate(path, { level: DEFLATE_LEVEL });
      file.mtime = entry.modified;
      archive.add(file);
      // The off-thread deflate takes over the buffer it is given; the caller's bytes (often the
      // byte cache's, shared with the viewers) must stay whole, so it gets a copy.
      file.push(file instanceof AsyncZipDeflate ? entry.bytes.slice() : entry.bytes, true);
    });
    archive.end();
  });
}

/**
 * Packs the artifacts into one ZIP file and saves it. The recorded sizes are checked before
 * anything is fetched; since a row may lack its size or understate it, the bytes are counted
 * again as they arrive, under the same limit.
 */
export async function downloadBundle(client: QueryClient, fileName: string, artifacts: readonly JobArtifact[], save: SaveDownload): Promise<string | null> {
  const recorded = artifacts.reduce((sum, artifact) => sum + (artifact.size_bytes ?? 0), 0);
  if (recorded > BUNDLE_LIMIT) throw new BundleTooLargeError();
  const entries: BundleEntry[] = [];
  let fetched = 0;
  for (const artifact of artifacts) {
    const bytes = await client.fetchQuery(artifactBytesQuery(artifact.storage_path));
    fetched += bytes.byteLength;
    if (fetched > BUNDLE_LIMIT) throw new BundleTooLargeError();
    entries.push({ name: artifact.name, bytes, modified: artifact.created_at });
  }
  const archive = await zipArtifacts(entries);
  return save(new Blob([archive as Uint8Array<ArrayBuffer>], { type: 'application/zip' }), fileName);
}

/** Saves one stored file under its own name, fetched straight from storage (not through the byte cache). */
export async function downloadArtifact(artifact: JobArtifact, name: string, save: SaveDownload): Promise<string | null> {
  const bytes = await downloadStoredBytes(artifact.storage_path);
  return save(new Blob([bytes as Uint8Array<ArrayBuffer>], { type: artifact.mime_type || 'application/octet-stream' }), name);
}

/** Saves into the user's download folder, or asks where when the user always wants to be asked. */
export const saveWithPreferences =
  (get: Getter): SaveDownload =>
  (blob, name) =>
    saveDownload(blob, name, { dir: get(downloadDirAtom), ask: get(downloadAskAtom) });

export const downloadBundleAtom = atomWithMutation((get) => ({
  mutationKey: mutationKeys.artifacts.downloadBundle,
  mutationFn: ({ fileName, artifacts }: { fileName: string; artifacts: readonly JobArtifact[] }) =>
    downloadBundle(get(queryClientAtom), fileName, artifacts, saveWithPreferences(get)),
}));

export const downloadArtifactAtom = atomWithMutation((get) => ({
  mutationKey: mutationKeys.artifacts.download,
  /** `name` is what the file is saved as: its job's and version's name with the file's (`versionFileName`). */
  mutationFn: ({ artifact, name }: { artifact: JobArtifact; name: string }) => downloadArtifact(artifact, name, saveWithPreferences(get)),
}));
