// Where the local trial keeps its data under the user's data folder, the data file of earlier
// versions (one JSON file, carried over into the store once), and discarding it all (--reset).
import { closeSync, constants, lstatSync, openSync, readdirSync, readFileSync, rmSync } from 'node:fs';
import { homedir } from 'node:os';
import { isAbsolute, join } from 'node:path';
import { DamagedState, parseState } from './keptState';
import { TEMPORARY } from './objectFiles';
import type { StandinState } from './server';

/** `$XDG_DATA_HOME/com.vorn.corvane/trial`, by default under ~/.local/share. */
export function trialFolder(env: NodeJS.ProcessEnv = process.env): string {
  // The base directory rules say to ignore a relative XDG_DATA_HOME.
  const home = env.XDG_DATA_HOME && isAbsolute(env.XDG_DATA_HOME) ? env.XDG_DATA_HOME : join(homedir(), '.local', 'share');
  return join(home, 'com.vorn.corvane', 'trial');
}

/** The store's database, its objects' folder, and the data file earlier versions kept. */
export const STORE_FILE = 'trial.sqlite';
export const STORE_COMPANIONS = [`${STORE_FILE}-wal`, `${STORE_FILE}-shm`];
export const OBJECTS_FOLDER = 'objects';
export const OLD_DATA_FILE = 'standin.json';
/** Where files of the objects folder that no kept row names are put, rather than deleted. */
export const SET_ASIDE_FOLDER = 'set-aside';

/** The state the old data file holds; throws `DamagedState` naming what is wrong (the caller checked it is a file of this user). */
export function readOldData(folder: string): StandinState {
  let text: string;
  try {
    // Never blocks, whatever took the file's place since it was checked.
    const fd = openSync(join(folder, OLD_DATA_FILE), constants.O_RDONLY | constants.O_NONBLOCK | constants.O_NOFOLLOW);
    try {
      text = readFileSync(fd, 'utf8');
    } finally {
      closeSync(fd);
    }
  } catch (error) {
    throw new DamagedState((error as Error).message);
  }
  return parseState(text);
}

/** Removes the data (the store, its objects and an old data file), to start afresh. */
export function removeTrialData(folder: string): void {
  for (const name of [STORE_FILE, ...STORE_COMPANIONS, OLD_DATA_FILE, `${OLD_DATA_FILE}.tmp`]) rmSync(join(folder, name), { force: true });
  rmSync(join(folder, OBJECTS_FOLDER), { recursive: true, force: true });
}

function sizeOf(path: string): number | null {
  try {
    return lstatSync(path).size;
  } catch {
    return null;
  }
}

/** How the store's database stands, in words: 'is missing', 'is empty', or 'holds no trial' (when it has content). */
export function storeStanding(folder: string): string {
  const size = sizeOf(join(folder, STORE_FILE));
  return size === null ? 'is missing' : size === 0 ? 'is empty' : 'holds no trial';
}

/** What the objects folder holds (its stored files and their size), or null when it holds none. */
export function heldObjects(folder: string): string | null {
  let names: string[];
  try {
    names = readdirSync(join(folder, OBJECTS_FOLDER)).filter((name) => !name.endsWith(TEMPORARY));
  } catch {
    return null;
  }
  if (names.length === 0) return null;
  const bytes = names.reduce((sum, name) => sum + (sizeOf(join(folder, OBJECTS_FOLDER, name)) ?? 0), 0);
  return `${names.length} stored file(s) of ${sizeText(bytes)}`;
}

/** What `removeTrialData` would throw away, in words. */
export function discarded(folder: string): string {
  const parts: string[] = [];
  const store = [STORE_FILE, ...STORE_COMPANIONS].reduce((sum, name) => sum + (sizeOf(join(folder, name)) ?? 0), 0);
  if (sizeOf(join(folder, STORE_FILE)) !== null) parts.push(`${STORE_FILE} (${sizeText(store)}: every account, job and setting)`);
  const held = heldObjects(folder);
  if (held) parts.push(`${held} in ${OBJECTS_FOLDER}/`);
  if (sizeOf(join(folder, OLD_DATA_FILE)) !== null) parts.push(OLD_DATA_FILE);
  return parts.length > 0 ? parts.join(' and ') : 'nothing';
}

function sizeText(bytes: number): string {
  if (bytes < 1024) return `${bytes} bytes`;
  if (bytes < 1024 ** 2) return `${(bytes / 1024).toFixed(1)} KiB`;
  if (bytes < 1024 ** 3) return `${(bytes / 1024 ** 2).toFixed(1)} MiB`;
  return `${(bytes / 1024 ** 3).toFixed(2)} GiB`;
}
