// The local trial's data file under the user's data folder: read once at start, written again
// soon after changes and at exit. A write goes to a temporary file that is synced and then
// renamed over the old one, so a crash leaves the old data or the new, never a mix.
import { closeSync, constants, fstatSync, fsyncSync, mkdirSync, openSync, readFileSync, renameSync, rmSync, writeFileSync } from 'node:fs';
import { homedir } from 'node:os';
import { dirname, isAbsolute, join } from 'node:path';
import { DamagedState, parseState, stateText } from './keptState';
import type { Standin, StandinState } from './server';

/** `$XDG_DATA_HOME/com.vorn.corvane/trial/standin.json`, by default under ~/.local/share. */
export function trialDataFile(env: NodeJS.ProcessEnv = process.env): string {
  // The base directory rules say to ignore a relative XDG_DATA_HOME.
  const home = env.XDG_DATA_HOME && isAbsolute(env.XDG_DATA_HOME) ? env.XDG_DATA_HOME : join(homedir(), '.local', 'share');
  return join(home, 'com.vorn.corvane', 'trial', 'standin.json');
}

export type TrialData = { kind: 'none' } | { kind: 'kept'; state: StandinState } | { kind: 'unreadable'; reason: string };

export function readTrialData(file: string): TrialData {
  let text: string;
  try {
    const fd = openSync(file, 'r');
    try {
      // Another user's file holds no account of this trial, and this trial would write to it.
      const owner = fstatSync(fd).uid;
      if (owner !== process.getuid?.()) return { kind: 'unreadable', reason: `the file belongs to another user (uid ${owner})` };
      text = readFileSync(fd, 'utf8');
    } finally {
      closeSync(fd);
    }
  } catch (error) {
    if ((error as NodeJS.ErrnoException).code === 'ENOENT') return { kind: 'none' };
    return { kind: 'unreadable', reason: (error as Error).message };
  }
  try {
    return { kind: 'kept', state: parseState(text) };
  } catch (error) {
    if (error instanceof DamagedState) return { kind: 'unreadable', reason: error.message };
    throw error;
  }
}

/** Replaces the file with the state, readable by this user only. */
export function writeTrialData(file: string, state: StandinState): void {
  const folder = dirname(file);
  mkdirSync(folder, { recursive: true, mode: 0o700 });
  const temporary = `${file}.tmp`;
  // Made new each time: whatever a crash or someone else left under the name (a file of any
  // mode, a link to elsewhere) is removed, never written through or kept.
  rmSync(temporary, { force: true });
  const fd = openSync(temporary, constants.O_WRONLY | constants.O_CREAT | constants.O_EXCL | constants.O_NOFOLLOW, 0o600);
  try {
    writeFileSync(fd, stateText(state));
    fsyncSync(fd);
  } finally {
    closeSync(fd);
  }
  renameSync(temporary, file);
  // The rename itself lasts only once the folder's entry is on disk.
  const dir = openSync(folder, 'r');
  try {
    fsyncSync(dir);
  } finally {
    closeSync(dir);
  }
}

/** Removes the data (and a temporary file a crash may have left), to start afresh. */
export function removeTrialData(file: string): void {
  rmSync(file, { force: true });
  rmSync(`${file}.tmp`, { force: true });
}

export interface Saver {
  /** Writes now (at exit). */
  save(): void;
  /** Stops watching for changes. */
  stop(): void;
}

/**
 * Saves the stand-in's state `delayMs` after the first change since the last save, so a burst of
 * writes costs one save. A failed save is reported and tried again at the next change.
 */
export function keepSaved(standin: Standin, file: string, delayMs = 1000): Saver {
  let timer: NodeJS.Timeout | undefined;
  const save = () => {
    clearTimeout(timer);
    timer = undefined;
    try {
      writeTrialData(file, standin.state());
    } catch (error) {
      console.error(`stand-in: could not save the trial's data to ${file}: ${(error as Error).message}`);
    }
  };
  const changed = () => {
    timer ??= setTimeout(save, delayMs).unref();
  };
  const unwatch = [standin.db.onChange(changed), standin.onWriteRequest(changed)];
  return {
    save,
    stop: () => {
      for (const stop of unwatch) stop();
      clearTimeout(timer);
      timer = undefined;
    },
  };
}
