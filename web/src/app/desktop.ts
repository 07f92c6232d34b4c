// Whether the page runs inside the desktop host, and which window frame it must draw.
// The host's injected script defines window.__CORVANE__; its presence is what "desktop" means.

export interface CorvaneBridge {
  invoke(command: string, args?: unknown, options?: { headers?: Record<string, string> }): Promise<unknown>;
  listen(event: string, handler: (payload: unknown) => void): Promise<() => void> | (() => void);
}

declare global {
  interface Window {
    __CORVANE__?: CorvaneBridge;
  }
}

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

/** Calls a command of the host; only meaningful when `isDesktop`. */
export async function invokeHost(command: string, args: unknown = {}): Promise<unknown> {
  const bridge = window.__CORVANE__;
  if (!bridge) throw new Error(`not running on the desktop: ${command}`);
  return bridge.invoke(command, args);
}
