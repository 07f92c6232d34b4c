import { afterEach, expect, test, vi } from 'vitest';
import { HIDDEN_MARK, pauseMotionWhileHidden } from './motion';

afterEach(() => vi.restoreAllMocks());

test('the root is marked while the window is hidden or minimised, and only then', () => {
  let state: DocumentVisibilityState = 'hidden';
  vi.spyOn(document, 'visibilityState', 'get').mockImplementation(() => state);
  pauseMotionWhileHidden();
  // A window that starts hidden moves nothing from the first frame.
  expect(document.documentElement.hasAttribute(HIDDEN_MARK)).toBe(true);
  for (const next of ['visible', 'hidden', 'visible'] as const) {
    state = next;
    document.dispatchEvent(new Event('visibilitychange'));
    expect(document.documentElement.hasAttribute(HIDDEN_MARK)).toBe(next === 'hidden');
  }
});
