// The downloads panel on the desktop, over the fake host.
import { act, render, waitFor } from '@testing-library/react';
import { beforeEach, describe, expect, test, vi } from 'vitest';
import { installFakeHost } from '../../tests/fakeHost';
import { storeWrapper } from '../../tests/storeWrapper';

const showToast = vi.fn();
vi.mock('@siemens/ix-react', async (original) => ({ ...(await original<object>()), showToast }));

// The page counts as the desktop only when the bridge exists before the modules load.
let folderDialog: (args: Record<string, unknown>) => unknown = () => null;
const host = installFakeHost(window, { answers: { 'dialog.open': (args: Record<string, unknown>) => folderDialog(args) } });
const { DownloadsPanel } = await import('./DownloadsPanel');
const { downloadAskAtom, downloadDirAtom } = await import('../platform/preferences');

const DOWNLOADS = '/home/user/Downloads';
type Kit = HTMLElement & { checked?: boolean };
const field = (id: string) => document.getElementById(id) as Kit | null;
const shownFolder = () => field('settings-download-dir')?.textContent;
const dialogCalls = () => host.calls.filter((call) => call.command === 'dialog.open').map((call) => call.args);

function renderPanel() {
  const { store, wrapper: Wrapper } = storeWrapper();
  render(
    <Wrapper>
      <DownloadsPanel />
    </Wrapper>,
  );
  return store;
}

beforeEach(() => {
  host.calls.length = 0;
  showToast.mockClear();
  folderDialog = () => null;
});

describe('the downloads panel on the desktop', () => {
  test('shows the system Downloads folder; a chosen folder replaces it until "Use default"', async () => {
    const store = renderPanel();
    await waitFor(() => expect(shownFolder()).toBe(DOWNLOADS));
    expect(field('settings-download-reset')).toBeNull();

    folderDialog = () => '/data/out';
    await act(async () => field('settings-download-choose')!.click());
    await waitFor(() => expect(shownFolder()).toBe('/data/out'));
    expect(store.get(downloadDirAtom)).toBe('/data/out');
    expect(JSON.parse(localStorage.getItem('corvane-download-dir')!)).toBe('/data/out');
    expect(dialogCalls()).toEqual([{ defaultPath: DOWNLOADS, recursive: true, directory: true, multiple: false }]);

    // The next dialog starts at the chosen folder; cancelling it keeps that folder.
    folderDialog = () => null;
    await act(async () => field('settings-download-choose')!.click());
    await waitFor(() => expect(dialogCalls()).toHaveLength(2));
    expect(dialogCalls()[1]).toMatchObject({ defaultPath: '/data/out' });
    expect(shownFolder()).toBe('/data/out');

    act(() => field('settings-download-reset')!.click());
    expect(shownFolder()).toBe(DOWNLOADS);
    expect(field('settings-download-reset')).toBeNull();
    expect(store.get(downloadDirAtom)).toBeNull();
  });

  test('a failing folder dialog shows the error and keeps the folder', async () => {
    renderPanel();
    await waitFor(() => expect(shownFolder()).toBe(DOWNLOADS));
    folderDialog = () => {
      throw 'the folder dialog could not be opened';
    };
    await act(async () => field('settings-download-choose')!.click());
    await waitFor(() => expect(showToast).toHaveBeenCalledTimes(1));
    expect(showToast.mock.calls[0]![0]).toEqual({ type: 'error', title: '出错了', message: 'the folder dialog could not be opened' });
    expect(shownFolder()).toBe(DOWNLOADS);
  });

  test('the switch sets always-ask', async () => {
    const store = renderPanel();
    act(() => {
      field('settings-download-ask')!.dispatchEvent(new CustomEvent('checkedChange', { detail: true, bubbles: true }));
    });
    expect(store.get(downloadAskAtom)).toBe(true);
    await waitFor(() => expect(field('settings-download-ask')!.checked).toBe(true));
  });
});
