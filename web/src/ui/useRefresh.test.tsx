import { act, renderHook } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest';

vi.mock('./toast', () => ({ showErrorToast: vi.fn() }));
const { showErrorToast } = await import('./toast');
const { MIN_REFRESH_MS, useRefresh } = await import('./useRefresh');

beforeEach(() => vi.useFakeTimers());
afterEach(() => {
  vi.useRealTimers();
  vi.mocked(showErrorToast).mockClear();
});

/** A refetch that answers after `ms` with the given result. */
const answering = (ms: number, result: unknown = { data: [] }) =>
  vi.fn(() => new Promise((resolve) => setTimeout(() => resolve(result), ms)));

describe('useRefresh', () => {
  test('a quick refetch stays busy for at least half a second', async () => {
    const refetch = answering(50);
    const { result } = renderHook(() => useRefresh(refetch));
    act(() => void result.current.refresh());
    expect(result.current.refreshing).toBe(true);
    await act(() => vi.advanceTimersByTimeAsync(60));
    expect(result.current.refreshing).toBe(true);
    await act(() => vi.advanceTimersByTimeAsync(MIN_REFRESH_MS - 60 - 1));
    expect(result.current.refreshing).toBe(true);
    await act(() => vi.advanceTimersByTimeAsync(1));
    expect(result.current.refreshing).toBe(false);
    expect(showErrorToast).not.toHaveBeenCalled();
  });

  test('a slow refetch ends when it answers', async () => {
    const refetch = answering(900);
    const { result } = renderHook(() => useRefresh(refetch));
    act(() => void result.current.refresh());
    await act(() => vi.advanceTimersByTimeAsync(899));
    expect(result.current.refreshing).toBe(true);
    await act(() => vi.advanceTimersByTimeAsync(1));
    expect(result.current.refreshing).toBe(false);
  });

  test('a double click refetches once; after it ends the next click refetches again', async () => {
    const refetch = answering(50);
    const { result } = renderHook(() => useRefresh(refetch));
    act(() => {
      void result.current.refresh();
      void result.current.refresh();
    });
    await act(() => vi.advanceTimersByTimeAsync(200));
    act(() => void result.current.refresh());
    expect(refetch).toHaveBeenCalledTimes(1);
    await act(() => vi.advanceTimersByTimeAsync(MIN_REFRESH_MS));
    act(() => void result.current.refresh());
    expect(refetch).toHaveBeenCalledTimes(2);
  });

  test.each([
    ['answers with an error', () => answering(10, { error: new Error('offline') })],
    ['throws', () => vi.fn(() => Promise.reject(new Error('offline')))],
  ])('a refetch that %s shows the error toast and ends busy', async (_name, make) => {
    const { result } = renderHook(() => useRefresh(make()));
    act(() => void result.current.refresh());
    await act(() => vi.advanceTimersByTimeAsync(MIN_REFRESH_MS));
    expect(showErrorToast).toHaveBeenCalledWith('刷新失败', new Error('offline'));
    expect(result.current.refreshing).toBe(false);
  });
});
