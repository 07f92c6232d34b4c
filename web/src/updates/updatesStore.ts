// The one update store of the page and the operations over it: check (program and web bundle),
// refresh the native status, install a program update.
import { atom, useStore } from 'jotai';
import { useMemo } from 'react';
import { isDesktop } from '../platform/desktop';
import { runGuarded } from '../platform/unsavedGuard';
import { failureText } from '../ui/format';
import { IS_WINDOWS, checkAppUpdate, installAppUpdate, type UpdateInfo } from './appUpdates';
import type { Progress } from './versions';
import { checkWebUpdate, getWebUpdateStatus, installWebUpdate, type WebUpdateStatus } from './webUpdates';

export type WebPhase = { phase: 'idle' } | { phase: 'downloading'; version: string; progress: Progress | null } | { phase: 'ready'; version: string };

export type AppPhase =
  | { phase: 'idle' }
  | { phase: 'available'; info: UpdateInfo }
  | { phase: 'downloading'; info: UpdateInfo; progress: Progress | null }
  | { phase: 'installed'; info: UpdateInfo };

export interface UpdatesState {
  status: WebUpdateStatus | null;
  checking: boolean;
  lastChecked: number | null;
  error: string | null;
  web: WebPhase;
  needsAppFor: string | null;
  app: AppPhase;
}

export const UPDATE_FIRST_CHECK_MS = 8_000;
export const UPDATE_CHECK_INTERVAL_MS = 21_600_000;

export const initialUpdates: UpdatesState = {
  status: null,
  checking: false,
  lastChecked: null,
  error: null,
  web: { phase: 'idle' },
  needsAppFor: null,
  app: { phase: 'idle' },
};

export const updatesAtom = atom<UpdatesState>(initialUpdates);

type Store = ReturnType<typeof useStore>;

export interface UpdateOperations {
  check(): Promise<void>;
  refreshStatus(): Promise<WebUpdateStatus | null>;
  installApp(): Promise<void>;
}

/** The operations over `updatesAtom` in `store`; changes are shallow merges. */
export function updateOperations(store: Store): UpdateOperations {
  const read = () => store.get(updatesAtom);
  const merge = (change: Partial<UpdatesState>) => store.set(updatesAtom, { ...read(), ...change });

  async function refreshStatus(): Promise<WebUpdateStatus | null> {
    let status: WebUpdateStatus | null;
    try {
      status = await getWebUpdateStatus();
    } catch {
      status = null;
    }
    if (status) {
      merge({ status });
      if (status.staged && read().web.phase === 'idle') merge({ web: { phase: 'ready', version: status.staged } });
    }
    return status;
  }

  async function checkProgram(failures: string[]): Promise<void> {
    const phase = read().app.phase;
    if (phase !== 'idle' && phase !== 'available') return;
    try {
      const info = await checkAppUpdate();
      merge({ app: info ? { phase: 'available', info } : { phase: 'idle' } });
    } catch (error) {
      failures.push(failureText(error));
    }
  }

  async function checkWeb(status: WebUpdateStatus, failures: string[]): Promise<void> {
    let found;
    try {
      found = await checkWebUpdate(status);
    } catch (error) {
      failures.push(failureText(error));
      return;
    }
    merge({ needsAppFor: found.kind === 'needsApp' ? found.version : null });
    if (found.kind !== 'available' || read().web.phase === 'downloading') return;
    const version = found.manifest.version;
    merge({ web: { phase: 'downloading', version, progress: null } });
    try {
      await installWebUpdate(found.manifest, (progress) => {
        const web = read().web;
        if (web.phase === 'downloading' && web.version === version) merge({ web: { ...web, progress } });
      });
      merge({ web: { phase: 'ready', version } });
      await refreshStatus();
    } catch (error) {
      merge({ web: { phase: 'idle' } });
      failures.push(failureText(error));
    }
  }

  async function check(): Promise<void> {
    if (!isDesktop || read().checking) return;
    merge({ checking: true, error: null });
    try {
      const status = await refreshStatus();
      if (status && !status.dev) {
        const failures: string[] = [];
        if (!status.portable) await checkProgram(failures);
        await checkWeb(status, failures);
        // Both checks ask the same server: one outage is told once.
        if (failures.length > 0) merge({ error: [...new Set(failures)].join('; ') });
      }
    } catch (error) {
      merge({ error: failureText(error) });
    } finally {
      merge({ checking: false, lastChecked: Date.now() });
    }
  }

  async function installApp(): Promise<void> {
    const current = read().app;
    if (current.phase !== 'available') return;
    const { info } = current;
    const install = async () => {
      merge({ app: { phase: 'downloading', info, progress: null }, error: null });
      await installAppUpdate((progress) => {
        if (read().app.phase === 'downloading') merge({ app: { phase: 'downloading', info, progress } });
      });
    };
    try {
      // On Windows the installer may end the program, so unsaved input is asked about first.
      if (IS_WINDOWS) {
        if (!(await runGuarded(install))) return;
      } else {
        await install();
      }
      merge({ app: { phase: 'installed', info } });
    } catch (error) {
      merge({ app: { phase: 'available', info }, error: failureText(error) });
    }
  }

  return { check, refreshStatus, installApp };
}

/** The update operations of the page's store. */
export function useUpdates(): UpdateOperations {
  const store = useStore();
  return useMemo(() => updateOperations(store), [store]);
}
