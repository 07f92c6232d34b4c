import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest';
import { confirmAfterGoodStart, CONFIRM_DELAY_MS, noteRootError, resetStartHealth } from './startHealth';

beforeEach(() => {
  resetStartHealth();
  vi.useFakeTimers();
});
afterEach(() => vi.useRealTimers());

describe('confirming a fresh bundle', () => {
  test('confirms once, 1.5 s after the render call, when the start went well', () => {
    const confirm = vi.fn(() => Promise.resolve());
    confirmAfterGoodStart(confirm);
    vi.advanceTimersByTime(CONFIRM_DELAY_MS - 1);
    expect(confirm).not.toHaveBeenCalled();
    vi.advanceTimersByTime(1);
    vi.advanceTimersByTime(10_000);
    expect(confirm).toHaveBeenCalledTimes(1);
  });

  test('does not confirm a start whose error reached the root boundary', () => {
    const confirm = vi.fn(() => Promise.resolve());
    confirmAfterGoodStart(confirm);
    vi.advanceTimersByTime(500);
    noteRootError();
    vi.advanceTimersByTime(CONFIRM_DELAY_MS);
    expect(confirm).not.toHaveBeenCalled();
  });

  test('a failed confirmation is ignored', async () => {
    const confirm = vi.fn(() => Promise.reject(new Error('host said no')));
    confirmAfterGoodStart(confirm);
    await vi.advanceTimersByTimeAsync(CONFIRM_DELAY_MS);
    expect(confirm).toHaveBeenCalledTimes(1);
  });
});
