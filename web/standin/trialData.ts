// Where the local trial keeps its data under the user's data folder, the data file of earlier
// versions (one JSON file, carried over into the store once), and discarding it all (--reset).
import { closeSync, constants, openSync, readFileSync, rmSync } from 'node:fs';
import { homedir } from 'node:os';
import { isAbsolute, join } from 'node:path';
import { DamagedState, parseState } from './keptState';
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
