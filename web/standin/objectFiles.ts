// Files written once and for good: a new file is written under a temporary name, synced, renamed
// into place and its folder synced, so that once the write returns the file is whole on disk,
// and a crash midway leaves only a temporary file (which the trial's start removes).
import { closeSync, constants, fsyncSync, openSync, renameSync, rmSync, writeSync } from 'node:fs';
import { open, rename, rm } from 'node:fs/promises';
import { join } from 'node:path';

export const TEMPORARY = '.tmp';

/** Writes `bytes` as the new file `name` of `folder`; throws when it cannot be kept. */
export function writeDurably(folder: string, name: string, bytes: Uint8Array): void {
  const temporary = join(folder, `${name}${TEMPORARY}`);
  const fd = openSync(temporary, constants.O_WRONLY | constants.O_CREAT | constants.O_EXCL | constants.O_NOFOLLOW, 0o600);
  try {
    for (let at = 0; at < bytes.length; ) at += writeSync(fd, bytes, at);
    fsyncSync(fd);
  } catch (error) {
    closeSync(fd);
    rmSync(temporary, { force: true });
    throw error;
  }
  closeSync(fd);
  renameSync(temporary, join(folder, name));
  syncFolder(folder);
}

/** `writeDurably` off the event loop (uploads, which may be large): other requests go on meanwhile. */
export async function writeDurablyAway(folder: string, name: string, bytes: Uint8Array): Promise<void> {
  const temporary = join(folder, `${name}${TEMPORARY}`);
  const file = await open(temporary, constants.O_WRONLY | constants.O_CREAT | constants.O_EXCL | constants.O_NOFOLLOW, 0o600);
  try {
    await file.writeFile(bytes);
    await file.sync();
  } catch (error) {
    await file.close();
    await rm(temporary, { force: true });
    throw error;
  }
  await file.close();
  await rename(temporary, join(folder, name));
  const dir = await open(folder, constants.O_RDONLY | constants.O_DIRECTORY);
  try {
    await dir.sync();
  } finally {
    await dir.close();
  }
}

/** Makes the folder's entries (a rename, a new or removed file) last. */
export function syncFolder(folder: string): void {
  const fd = openSync(folder, constants.O_RDONLY | constants.O_DIRECTORY);
  try {
    fsyncSync(fd);
  } finally {
    closeSync(fd);
  }
}
