// The page-wide registry of unsaved-work guards, and the actions that go through it. A screen
// whose input would be lost registers a guard; the newest registration is the active one, and
// every action that would discard the input asks it first. The host's half holds the window's
// close while the page reports unsaved input.
import { isDesktop, loadHost, windowOps } from './desktop';

export interface UnsavedGuard {
  /** There is something to lose now. */
  pending(): boolean;
  /** Shows the screen's own discard dialog; true = go on and lose it. */
  ask(): Promise<boolean>;
}

/** The host's event when it held a close of the window. */
export const CLOSE_HELD_EVENT = 'corvane://close-held';

const registered = new Set<UnsavedGuard>();
let active: UnsavedGuard | null = null;
let openAsk: Promise<boolean> | null = null;

/** Adds the guard and makes it the active one; answers the function that removes it. */
export function registerGuard(guard: UnsavedGuard): () => void {
  registered.add(guard);
  active = guard;
  return () => {
    registered.delete(guard);
    // An earlier guard does not become active again: its screen registers anew when it must.
    if (active === guard) active = null;
  };
}

export function activeGuard(): UnsavedGuard | null {
  return active;
}

/** Leaves no active guard. */
export function dropActiveGuard(): void {
  active = null;
}

/** Leaves no active guard when this one is still the active one. */
export function releaseGuard(guard: UnsavedGuard): void {
  if (active === guard) active = null;
}

/**
 * The guard's answer. While an ask is open every further call receives that same answer, so at
 * most one discard dialog shows at a time (a navigation and a held close share it).
 */
export function askGuard(guard: UnsavedGuard): Promise<boolean> {
  if (openAsk) return openAsk;
  const asking = Promise.resolve()
    .then(() => guard.ask())
    .finally(() => {
      if (openAsk === asking) openAsk = null;
    });
  openAsk = asking;
  return asking;
}

interface PageLocation {
  pathname: string;
  search: string;
}

function comparableSearch(search: string): string {
  const params = new URLSearchParams(search);
  params.delete('part');
  const entries = [...params.entries()].sort(([a], [b]) => (a < b ? -1 : a > b ? 1 : 0));
  return new URLSearchParams(entries).toString();
}

/** Another path, or other search parameters once `part` is left out and the rest sorted by key. */
export function isPageChange(current: PageLocation, next: PageLocation): boolean {
  return current.pathname !== next.pathname || comparableSearch(current.search) !== comparableSearch(next.search);
}

/**
 * Runs an action that discards unsaved input, after the active guard agreed. Answers false
 * (and runs nothing) when the user chose to stay. A failing action gives the guard back its
 * place, unless another guard has become active meanwhile or it has gone.
 */
export async function runGuarded(action: () => unknown): Promise<boolean> {
  const taken = active;
  if (taken && taken.pending() && !(await askGuard(taken))) return false;
  if (taken && active === taken) active = null;
  try {
    await action();
  } catch (error) {
    if (taken && active === null && registered.has(taken)) active = taken;
    throw error;
  }
  return true;
}

/** Mirrors to the host whether there is unsaved input; failures are ignored. */
export async function reportUnsaved(unsaved: boolean): Promise<void> {
  if (!isDesktop) return;
  try {
    await (await loadHost()).invoke('set_unsaved', { unsaved });
  } catch {
    // The host then keeps its last flag; at worst a close is held once more.
  }
}

/** Acknowledges a held close, so that the host waits for the page's answer; failures are ignored. */
export async function acknowledgeHeldClose(): Promise<void> {
  try {
    await (await loadHost()).invoke('close_held_heard');
  } catch {
    // Without it the host lets a second close request through after its wait.
  }
}

/** Closes the window past the host's guard; a failed close reports the unsaved input again. */
export async function closeWindowNow(): Promise<void> {
  await reportUnsaved(false);
  try {
    await windowOps.close();
  } catch (error) {
    await reportUnsaved(true);
    throw error;
  }
}

/** Test hook: forget every guard and open ask. */
export function resetGuards(): void {
  registered.clear();
  active = null;
  openAsk = null;
}
