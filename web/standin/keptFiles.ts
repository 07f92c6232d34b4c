// The checks a kept file of the trial passes before the trial uses it: it is what it should be
// (a plain file, or a folder), not a link, a FIFO or a device, belongs to this user and can be
// read and written. A FIFO would hang a read for ever and a link would lead elsewhere, so
// neither is opened.
import { accessSync, constants, lstatSync, type Stats } from 'node:fs';

function kindOf(stats: Stats): string {
  if (stats.isSymbolicLink()) return 'a link';
  if (stats.isFIFO()) return 'a FIFO';
  if (stats.isDirectory()) return 'a folder';
  if (stats.isSocket()) return 'a socket';
  if (stats.isBlockDevice() || stats.isCharacterDevice()) return 'a device';
  return 'a file';
}

/** Why the kept entry cannot be used, or null when it is fit (or absent, if `absent` allows it). */
export function keptFileProblem(path: string, expected: 'a file' | 'a folder', options: { absent: boolean } = { absent: true }): string | null {
  let stats: Stats;
  try {
    stats = lstatSync(path);
  } catch (error) {
    if ((error as NodeJS.ErrnoException).code === 'ENOENT') return options.absent ? null : 'is missing';
    return `cannot be read: ${(error as Error).message}`;
  }
  const kind = kindOf(stats);
  if (kind !== expected) return `is ${kind}, not ${expected}`;
  // Another user's file holds no account of this trial, and this trial would write to it.
  if (stats.uid !== process.getuid?.()) return `belongs to another user (uid ${stats.uid})`;
  try {
    accessSync(path, constants.R_OK | constants.W_OK | (expected === 'a folder' ? constants.X_OK : 0));
  } catch (error) {
    return `cannot be read and written: ${(error as Error).message}`;
  }
  return null;
}
