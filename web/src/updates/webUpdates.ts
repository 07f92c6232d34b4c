// Web bundles: the manifest, the download with progress, and the native commands that install,
// apply, confirm and reset them.
import { invokeNative } from '../platform/desktop';
import { runGuarded } from '../platform/unsavedGuard';
import { UPDATES_BASE_URL, WEB_MANIFEST_URL, notPublished } from './manifests';
import { compareVersions, type Progress } from './versions';

/** The native side's answer of `web_update_status`. */
export interface WebUpdateStatus {
  appVersion: string;
  nativeApi: number;
  embeddedWebVersion: string;
  webVersion: string;
  fromUpdate: boolean;
  staged: string | null;
  dev: boolean;
  portable: boolean;
}

/** `web/latest.json`. */
export interface WebManifest {
  version: string;
  nativeApi: number;
  url: string;
  signature: string;
}

export type WebCheck = { kind: 'none' } | { kind: 'available'; manifest: WebManifest } | { kind: 'needsApp'; version: string };

export function getWebUpdateStatus(): Promise<WebUpdateStatus> {
  return invokeNative<WebUpdateStatus>('web_update_status');
}

/** Marks the running web bundle as good. */
export async function confirmWebUpdate(): Promise<void> {
  await invokeNative('web_update_confirm');
}

/** Whether the manifest offers a bundle newer than the one served (or staged) for this program. */
export async function checkWebUpdate(status: WebUpdateStatus): Promise<WebCheck> {
  const response = await fetch(WEB_MANIFEST_URL, { cache: 'no-store' });
  if (notPublished(response.status)) return { kind: 'none' };
  if (!response.ok) throw new Error(`update check failed (${response.status})`);
  const manifest = (await response.json()) as WebManifest;
  const base = status.staged && compareVersions(status.staged, status.webVersion) > 0 ? status.staged : status.webVersion;
  if (compareVersions(manifest.version, base) <= 0) return { kind: 'none' };
  if (manifest.nativeApi === status.nativeApi) return { kind: 'available', manifest };
  if (manifest.nativeApi > status.nativeApi) return { kind: 'needsApp', version: manifest.version };
  return { kind: 'none' };
}

/** The whole body, reporting after every chunk. */
export async function downloadBundle(url: string, onProgress?: (progress: Progress) => void): Promise<Uint8Array> {
  const response = await fetch(url, { cache: 'no-store' });
  if (!response.ok || !response.body) throw new Error(`download failed (${response.status})`);
  const length = Number(response.headers.get('content-length'));
  const total = Number.isFinite(length) && length > 0 ? length : null;
  const chunks: Uint8Array[] = [];
  let downloaded = 0;
  const reader = response.body.getReader();
  for (;;) {
    const { done, value } = await reader.read();
    if (done) break;
    chunks.push(value);
    downloaded += value.byteLength;
    onProgress?.({ downloaded, total });
  }
  const bytes = new Uint8Array(downloaded);
  let at = 0;
  for (const chunk of chunks) {
    bytes.set(chunk, at);
    at += chunk.byteLength;
  }
  return bytes;
}

/** The bundle's address: absolute as given, or below the updates bucket. */
export function bundleUrl(manifest: WebManifest): string {
  if (/^https?:\/\//.test(manifest.url)) return manifest.url;
  return `${UPDATES_BASE_URL}/${manifest.url.replace(/^\//, '')}`;
}

/** Downloads the bundle and hands it to the native side, which checks and stages it; answers the version. */
export async function installWebUpdate(manifest: WebManifest, onProgress?: (progress: Progress) => void): Promise<string> {
  const bytes = await downloadBundle(bundleUrl(manifest), onProgress);
  return invokeNative<string>('web_update_install', bytes, {
    'x-version': manifest.version,
    'x-native-api': String(manifest.nativeApi),
    'x-signature': manifest.signature,
  });
}

function reloadPage(): void {
  window.location.reload();
}

/** Makes the staged bundle active and reloads, once unsaved input may go. */
export async function applyWebUpdate(): Promise<void> {
  await runGuarded(async () => {
    await invokeNative('web_update_apply');
    reloadPage();
  });
}

/** Back to the built-in interface, then reloads, once unsaved input may go. */
export async function resetWebUpdate(): Promise<void> {
  await runGuarded(async () => {
    await invokeNative('web_update_reset');
    reloadPage();
  });
}
