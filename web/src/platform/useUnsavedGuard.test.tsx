import { act, screen, waitFor } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest';
import { installFakeHost, type FakeHost } from '../../tests/fakeHost';

// The page counts as the desktop only when the bridge exists as the modules load.
const host: FakeHost = installFakeHost(window);
const { renderEditor, unloadIsHeld } = await import('../../tests/guardedScreen');
const { activeGuard, resetGuards, CLOSE_HELD_EVENT } = await import('./unsavedGuard');

const unsavedReports = () => host.calls.filter((call) => call.command === 'set_unsaved').map((call) => (call.args as { unsaved: boolean }).unsaved);
const listening = () => waitFor(() => expect(host.listeners(CLOSE_HELD_EVENT)).toBe(1));

beforeEach(() => {
  host.calls.length = 0;
  host.closed = false;
  host.unsaved = false;
});
afterEach(resetGuards);

describe('the unsaved flag on the host', () => {
  test('false on mount, true only once the held close is listened to, false on unmount', async () => {
    const { unmount } = renderEditor({ pending: true, ask: () => Promise.resolve(true) });
    await waitFor(() => expect(unsavedReports()[0]).toBe(false));
    await listening();
    await waitFor(() => expect(host.unsaved).toBe(true));
    expect(unsavedReports()).toEqual([false, true]);
    unmount();
    await waitFor(() => expect(host.unsaved).toBe(false));
    expect(host.listeners(CLOSE_HELD_EVENT)).toBe(0);
  });

  test('a held close with nothing pending closes at once, without a dialog', async () => {
    const ask = vi.fn(() => Promise.resolve(false));
    renderEditor({ pending: false, ask });
    await listening();
    act(() => host.emit(CLOSE_HELD_EVENT));
    await waitFor(() => expect(host.closed).toBe(true));
    expect(ask).not.toHaveBeenCalled();
    expect(host.commands()).toContain('close_held_heard');
  });

  test('pending input and "go on": acknowledged, flag cleared, then the window closes', async () => {
    const ask = vi.fn(() => Promise.resolve(true));
    renderEditor({ pending: true, ask });
    await listening();
    await waitFor(() => expect(host.unsaved).toBe(true));
    host.calls.length = 0;
    act(() => host.requestClose());
    await waitFor(() => expect(host.closed).toBe(true));
    expect(ask).toHaveBeenCalledOnce();
    expect(host.commands()).toEqual(['close_held_heard', 'set_unsaved', 'window.close']);
    expect(unsavedReports()).toEqual([false]);
  });

  test('pending input and "stay": the window stays open and the screen stays guarded', async () => {
    const { ask, answer } = deferredAsk();
    const { router } = renderEditor({ pending: true, ask });
    await listening();
    await waitFor(() => expect(host.unsaved).toBe(true));
    act(() => host.requestClose());
    await waitFor(() => expect(ask).toHaveBeenCalledOnce());
    await act(async () => answer(false));
    expect(host.closed).toBe(false);
    expect(host.unsaved).toBe(true);
    expect(activeGuard()).not.toBeNull();
    expect(router.state.location.pathname).toBe('/');
  });
});

function deferredAsk() {
  let answer!: (goOn: boolean) => void;
  const ask = vi.fn(() => new Promise<boolean>((resolve) => (answer = resolve)));
  return { ask, answer: (goOn: boolean) => answer(goOn) };
}

describe('navigation', () => {
  test('a page change asks; "stay" keeps the screen, "go on" leaves and releases the guard', async () => {
    const { ask, answer } = deferredAsk();
    const { router } = renderEditor({ pending: true, ask });
    act(() => screen.getByText('leave').click());
    await waitFor(() => expect(ask).toHaveBeenCalledOnce());
    await act(async () => answer(false));
    expect(router.state.location.pathname).toBe('/');

    act(() => screen.getByText('leave').click());
    await waitFor(() => expect(ask).toHaveBeenCalledTimes(2));
    await act(async () => answer(true));
    expect(await screen.findByText('elsewhere')).toBeTruthy();
    expect(activeGuard()).toBeNull();
  });

  test('only the part changing is no page change: nothing is asked', async () => {
    const ask = vi.fn(() => Promise.resolve(false));
    const { router } = renderEditor({ pending: true, ask });
    await act(() => router.navigate('/?part=P-7'));
    expect(router.state.location.search).toBe('?part=P-7');
    expect(ask).not.toHaveBeenCalled();
  });

  test('a navigation and a held close at the same time show one dialog whose answer serves both', async () => {
    const { ask, answer } = deferredAsk();
    renderEditor({ pending: true, ask });
    await listening();
    await waitFor(() => expect(host.unsaved).toBe(true));
    act(() => screen.getByText('leave').click());
    act(() => host.requestClose());
    await waitFor(() => expect(host.commands()).toContain('close_held_heard'));
    await act(async () => answer(true));
    await waitFor(() => expect(host.closed).toBe(true));
    expect(ask).toHaveBeenCalledOnce();
  });

  test('before unload is cancelled only while the guard is active and pending', () => {
    const { unmount } = renderEditor({ pending: true, ask: () => Promise.resolve(true) });
    expect(unloadIsHeld()).toBe(true);
    unmount();
    expect(unloadIsHeld()).toBe(false);
  });
});
