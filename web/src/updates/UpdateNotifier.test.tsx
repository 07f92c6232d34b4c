// The notifier's timers and its toasts: which one shows for which state, and each only once.
import { act, fireEvent, render, screen, waitFor } from '@testing-library/react';
import type { ReactElement } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { installFakeHost } from '../../tests/fakeHost';
import { storeWrapper } from '../../tests/storeWrapper';

const showToast = vi.fn();
vi.mock('@siemens/ix-react', async (original) => ({ ...(await original<object>()), showToast }));

const host = installFakeHost(window, { answers: { web_update_status: { error: 'offline' } } });
const { UpdateNotifier } = await import('./UpdateNotifier');
const { UPDATE_CHECK_INTERVAL_MS, UPDATE_FIRST_CHECK_MS, initialUpdates, updatesAtom } = await import('./updatesStore');

const { translator } = await import('../i18n/translator');

const info = { version: '0.4.0', currentVersion: '0.3.0', notes: null, date: null };

beforeEach(async () => {
  await translator.changeLanguage('en');
  showToast.mockClear();
  host.calls.length = 0;
});
afterEach(() => vi.useRealTimers());

describe('UpdateNotifier', () => {
  it('checks 8 s after mounting and every 6 hours, until unmounted', async () => {
    vi.useFakeTimers();
    const { wrapper } = storeWrapper();
    const view = render(<UpdateNotifier />, { wrapper });
    const checks = () => host.commands().filter((c) => c === 'web_update_status').length;
    await act(() => vi.advanceTimersByTimeAsync(UPDATE_FIRST_CHECK_MS - 1));
    expect(checks()).toBe(0);
    await act(() => vi.advanceTimersByTimeAsync(1));
    await vi.waitFor(() => expect(checks()).toBe(1));
    await act(() => vi.advanceTimersByTimeAsync(UPDATE_CHECK_INTERVAL_MS));
    await vi.waitFor(() => expect(checks()).toBe(2));
    view.unmount();
    await act(() => vi.advanceTimersByTimeAsync(UPDATE_CHECK_INTERVAL_MS));
    expect(checks()).toBe(2);
  });

  it('shows one toast per state and key, the program update before the web bundle', async () => {
    const { store, wrapper } = storeWrapper();
    render(<UpdateNotifier />, { wrapper });
    const set = (change: object) => act(() => store.set(updatesAtom, { ...store.get(updatesAtom), ...change }));

    set({ app: { phase: 'available', info }, web: { phase: 'ready', version: '0.14.0' } });
    expect(showToast).toHaveBeenCalledTimes(1);
    expect(showToast.mock.calls[0]![0]).toMatchObject({ type: 'info', title: 'Version 0.4.0 is available', autoClose: false });

    // The same offer again (a later check) shows nothing new.
    set({ app: { phase: 'idle' } });
    expect(showToast).toHaveBeenCalledTimes(2); // now the web toast, hidden before
    expect(showToast.mock.calls[1]![0]).toMatchObject({ type: 'info', title: 'UI update ready', message: expect.stringContaining('UI 0.14.0') });
    set({ app: { phase: 'available', info } });
    set({ web: { phase: 'ready', version: '0.14.0' }, app: { phase: 'idle' } });
    expect(showToast).toHaveBeenCalledTimes(2);

    set({ app: { phase: 'installed', info } });
    expect(showToast).toHaveBeenCalledTimes(3);
    expect(showToast.mock.calls[2]![0]).toMatchObject({ type: 'success', title: '0.4.0 is installed and takes effect after a restart.' });
  });

  it('installs from the toast of an offer', async () => {
    const { store, wrapper } = storeWrapper();
    store.set(updatesAtom, { ...initialUpdates, app: { phase: 'available', info } });
    render(<UpdateNotifier />, { wrapper });
    render(showToast.mock.calls[0]![0].action as ReactElement);
    fireEvent.click(screen.getByText('Update now'));
    await waitFor(() => expect(host.commands()).toContain('app_update_install'));
  });
});
