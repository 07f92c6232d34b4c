import { afterEach, beforeEach, expect, test, vi } from 'vitest';
import { flashClass } from './flash';

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

test('a flash takes its class off after its duration; flashing again restarts it', () => {
  const element = document.createElement('div');
  const removed = vi.spyOn(element.classList, 'remove');
  flashClass(element, 'landed', 1000);
  expect(element.classList.contains('landed')).toBe(true);
  vi.advanceTimersByTime(600);
  flashClass(element, 'landed', 1000);
  // Taken off before each start, so the animation plays from its beginning.
  expect(removed).toHaveBeenCalledTimes(2);
  vi.advanceTimersByTime(600);
  expect(element.classList.contains('landed')).toBe(true);
  vi.advanceTimersByTime(400);
  expect(element.classList.contains('landed')).toBe(false);
});
