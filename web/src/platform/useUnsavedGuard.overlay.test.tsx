import { afterEach, describe, expect, test } from 'vitest';
import { installFakeHost } from '../../tests/fakeHost';

// macOS on the desktop: the chrome is decided from the bridge and the user agent as the modules load.
installFakeHost(window);
Object.defineProperty(navigator, 'userAgent', { value: 'Mozilla/5.0 (Macintosh; Intel Mac OS X 14_5)', configurable: true });
const { windowChrome } = await import('./desktop');
const { renderEditor } = await import('../../tests/guardedScreen');
const { resetGuards } = await import('./unsavedGuard');

afterEach(resetGuards);

function contextMenuShows(target: Element): boolean {
  const event = new MouseEvent('contextmenu', { bubbles: true, cancelable: true, composed: true });
  target.dispatchEvent(event);
  return !event.defaultPrevented;
}

describe('the context menu with overlay chrome', () => {
  test('is suppressed outside text fields while a guarded screen is active', () => {
    expect(windowChrome).toBe('overlay');
    const { container, unmount } = renderEditor({ pending: true, ask: () => Promise.resolve(true) });
    const field = document.createElement('textarea');
    container.append(field);

    expect(contextMenuShows(container.querySelector('p')!)).toBe(false);
    expect(contextMenuShows(field)).toBe(true);
    unmount();
    expect(contextMenuShows(document.body)).toBe(true);
  });
});
