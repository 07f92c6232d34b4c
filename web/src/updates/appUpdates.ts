// Program updates: the native side checks the desktop manifest, downloads the installer with
// progress, verifies it and starts it; the program restarts on the user's word.
import { invokeNative, loadHost } from '../platform/desktop';
import { runGuarded } from '../platform/unsavedGuard';
import { DESKTOP_MANIFEST_URL, notPublished } from './manifests';
import type { Progress } from './versions';

/** The native side's answer of `app_update_check` when an update is on offer. */
export interface UpdateInfo {
  version: string;
  currentVersion: string;
  notes: string | null;
  date: string | null;
}

/** A message on the progress channel of `app_update_install`. */
export type UpdateProgress =
  | { event: 'started'; data?: { total?: number | null } }
  | { event: 'progress'; data?: { downloaded?: number } }
  | { event: 'finished' };

export const IS_WINDOWS = typeof navigator !== 'undefined' && navigator.userAgent.includes('Windows');

/** The update on offer, or null; a bucket without a desktop manifest is not asked further. */
export async function checkAppUpdate(): Promise<UpdateInfo | null> {
  const probe = await fetch(DESKTOP_MANIFEST_URL, { method: 'HEAD', cache: 'no-store' });
  if (notPublished(probe.status)) return null;
  return invokeNative<UpdateInfo | null>('app_update_check', { endpoint: DESKTOP_MANIFEST_URL });
}

/** Downloads, verifies and starts the installer, reporting the download. */
export async function installAppUpdate(onProgress?: (progress: Progress) => void): Promise<void> {
  const host = await loadHost();
  let total: number | null = null;
  const channel = host.channel<UpdateProgress>((message) => {
    if (message.event === 'started') total = message.data?.total ?? null;
    else if (message.event === 'progress') onProgress?.({ downloaded: message.data?.downloaded ?? 0, total });
  });
  await invokeNative('app_update_install', { endpoint: DESKTOP_MANIFEST_URL, onProgress: channel });
}

/** Restarts the program, once unsaved input may go. */
export async function restartApp(): Promise<void> {
  await runGuarded(() => invokeNative('app_restart'));
}
