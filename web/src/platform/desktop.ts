// Whether the page runs inside the desktop host, which window frame it must draw, and the way
// to the host's calls. The host's injected script defines window.__CORVANE__; its presence is
// what "desktop" means. The calls themselves live in ./host, loaded on first use, so that a
// plain browser never fetches or runs any of them.
import type { HostHeaders } from './host';

export const isDesktop: boolean = typeof window !== 'undefined' && window.__CORVANE__ !== undefined;

/** The attribute by which the host lets the window be dragged from an element. */
export const DRAG_REGION = 'data-corvane-drag-region';
export const dragRegion = { [DRAG_REGION]: '' };

export type WindowChrome = 'overlay' | 'frameless' | 'browser';

export function windowChromeFor(desktop: boolean, userAgent: string): WindowChrome {
  if (!desktop) return 'browser';
  return /Mac OS X|Macintosh/.test(userAgent) ? 'overlay' : 'frameless';
}

export const windowChrome: WindowChrome = windowChromeFor(isDesktop, typeof navigator === 'undefined' ? '' : navigator.userAgent);

/** Writes the window chrome kind to the root element, where the stylesheet keys on it. */
export function applyWindowChrome(): void {
  document.documentElement.setAttribute('data-window-chrome', windowChrome);
}

export type Host = typeof import('./host');

let host: Promise<Host> | undefined;

/** The host adapter, loaded once; a failed load is tried again on the next call. */
export function loadHost(): Promise<Host> {
  if (!isDesktop) return Promise.reject(new Error('not running on the desktop'));
  host ??= import('./host').catch((error: unknown) => {
    host = undefined;
    throw error;
  });
  return host;
}

/** Calls a command of the host; only meaningful when `isDesktop`. */
export async function invokeNative<T = unknown>(command: string, args?: object | Uint8Array | ArrayBuffer, headers?: HostHeaders): Promise<T> {
  return (await loadHost()).invoke<T>(command, args, headers);
}

/** Operations on the current window. */
export const windowOps = {
  minimize: async () => void (await (await loadHost()).appWindow.minimize()),
  toggleMaximize: async () => void (await (await loadHost()).appWindow.toggleMaximize()),
  close: async () => void (await (await loadHost()).appWindow.close()),
  /**
   * Calls back at once with the current maximized state, then after every resize with the
   * state read again. Answers the function that stops listening.
   */
  onMaximizedChange(callback: (maximized: boolean) => void): () => void {
    let stopped = false;
    let unlisten: (() => void) | undefined;
    const read = async () => {
      const maximized = await (await loadHost()).appWindow.isMaximized();
      if (!stopped) callback(maximized);
    };
    void read().catch(() => undefined);
    void loadHost().then(
      (loaded) => {
        if (stopped) return;
        unlisten = loaded.appWindow.onResized(() => void read().catch(() => undefined));
      },
      () => undefined,
    );
    return () => {
      stopped = true;
      unlisten?.();
    };
  },
};

/** Opens an address outside the program: the system's browser, or a new window of this browser. */
export async function openExternal(url: string): Promise<void> {
  if (isDesktop) {
    await (await loadHost()).opener.openUrl(url);
    return;
  }
  window.open(url, '_blank', 'noopener,noreferrer');
}
