// The settings panel in each state of the update store.
import { act, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { installFakeHost } from '../../tests/fakeHost';
import { storeWrapper } from '../../tests/storeWrapper';

const status = {
  appVersion: '0.3.0',
  nativeApi: 2,
  embeddedWebVersion: '0.13.0',
  webVersion: '0.14.0',
  fromUpdate: true,
  staged: null,
  dev: false,
  portable: true,
};
const host = installFakeHost(window, { answers: { web_update_status: status, web_update_reset: null } });
const { UpdatesPanel, progressText } = await import('./UpdatesPanel');
const { initialUpdates, updatesAtom } = await import('./updatesStore');
const { translator } = await import('../i18n/translator');

const info = { version: '0.4.0', currentVersion: '0.3.0', notes: 'Faster pricing', date: null };

beforeEach(async () => {
  await translator.changeLanguage('en');
  host.calls.length = 0;
});

async function panel(state: object) {
  const { store, wrapper } = storeWrapper();
  store.set(updatesAtom, { ...initialUpdates, ...state });
  const view = render(<UpdatesPanel />, { wrapper });
  // The status arrives from the host after the first render; wait until the page shows it
  // (the portable note), not only until the store holds it.
  await waitFor(() => expect(document.getElementById('updates-portable')).not.toBeNull());
  return { store, view };
}

const values = () => [...document.querySelectorAll('ix-key-value')].map((e) => (e as unknown as { value: string }).value);

describe('UpdatesPanel', () => {
  it('shows the versions, the portable note and the way back to the built-in UI', async () => {
    await panel({});
    expect(values()).toEqual(['v0.3.0', 'v0.14.0 · hot update', 'Not yet']);
    expect(document.getElementById('updates-portable')?.textContent).toContain('Portable edition');
    fireEvent.click(document.getElementById('settings-reset-web')!);
    await waitFor(() => expect(host.commands()).toContain('web_update_reset'));
  });

  it('offers the program update with its notes, and shows a failure inside its text', async () => {
    await panel({ app: { phase: 'available', info }, error: 'download failed (500)', lastChecked: Date.now() });
    expect(document.getElementById('settings-app-update')?.textContent).toContain('Faster pricing');
    expect(screen.getByText('Checking or downloading updates failed: download failed (500)')).toBeTruthy();
    expect(screen.queryByText('You are up to date.')).toBeNull();
  });

  it('tells a portable edition where a newer app comes from, and says up to date only when it is', async () => {
    const { store } = await panel({ needsAppFor: '0.20.0', lastChecked: Date.now() });
    expect(screen.getByText('UI 0.20.0 needs a newer app. Download the new portable version from the website.')).toBeTruthy();
    expect(screen.queryByText('You are up to date.')).toBeNull();
    act(() => store.set(updatesAtom, { ...store.get(updatesAtom), needsAppFor: null }));
    expect(screen.getByText('You are up to date.')).toBeTruthy();
  });

  it('shows a download with its progress', async () => {
    await panel({ web: { phase: 'downloading', version: '0.15.0', progress: { downloaded: 512, total: 2048 } } });
    const bar = document.querySelector('ix-progress-indicator') as unknown as { value: number; label: string; helperText: string };
    expect(bar.value).toBe(25);
    expect(bar.label).toBe('Downloading UI update 0.15.0…');
    expect(bar.helperText).toBe(progressText({ downloaded: 512, total: 2048 }));
    expect(progressText(null)).toBe('');
    expect(progressText({ downloaded: 512, total: null })).not.toContain('/');
  });
});
