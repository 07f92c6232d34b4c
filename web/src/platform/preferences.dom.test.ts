import { createStore } from 'jotai';
import { afterEach, describe, expect, test, vi } from 'vitest';
import { downloadDirAtom, menuPinnedAtom, type themeAtom } from './preferences';
import { applyTheme } from './theme';

afterEach(() => vi.unstubAllGlobals());

describe('stored preferences', () => {
  test.each([
    ['corvane-theme', 'themeAtom', 'not json', 'dark'],
    ['corvane-theme', 'themeAtom', '"blue"', 'dark'],
    ['corvane-theme', 'themeAtom', '"system"', 'system'],
    ['corvane-menu-pinned', 'menuPinnedAtom', '"yes"', false],
    ['corvane-menu-pinned', 'menuPinnedAtom', 'true', true],
    ['corvane-download-ask', 'downloadAskAtom', '{', false],
    ['corvane-download-dir', 'downloadDirAtom', '42', null],
    ['corvane-download-dir', 'downloadDirAtom', '"/data/out"', '/data/out'],
  ] as const)('%s (%s) stored as %s reads %j', async (key, name, raw, expected) => {
    // The stored values are read as the page loads.
    localStorage.setItem(key, raw);
    vi.resetModules();
    const fresh = await import('./preferences');
    expect(createStore().get(fresh[name] as typeof themeAtom)).toBe(expected);
  });

  test('a change is stored as JSON', () => {
    const store = createStore();
    store.set(downloadDirAtom, '/data/out');
    store.set(menuPinnedAtom, true);
    expect(localStorage.getItem('corvane-download-dir')).toBe('"/data/out"');
    expect(localStorage.getItem('corvane-menu-pinned')).toBe('true');
  });

  test('a change made by another window is taken over', () => {
    const store = createStore();
    const seen: boolean[] = [];
    const stop = store.sub(menuPinnedAtom, () => seen.push(store.get(menuPinnedAtom)));
    localStorage.setItem('corvane-menu-pinned', 'true');
    window.dispatchEvent(new StorageEvent('storage', { key: 'corvane-menu-pinned', newValue: 'true', storageArea: localStorage }));
    expect(store.get(menuPinnedAtom)).toBe(true);
    window.dispatchEvent(new StorageEvent('storage', { key: 'corvane-menu-pinned', newValue: 'garbage', storageArea: localStorage }));
    expect(store.get(menuPinnedAtom)).toBe(false);
    expect(seen).toEqual([true, false]);
    stop();
  });
});

describe('applyTheme', () => {
  const root = () => document.documentElement;
  const systemPrefers = (dark: boolean | null) =>
    vi.stubGlobal('matchMedia', (query: string) => ({ matches: dark === true && query === '(prefers-color-scheme: dark)', addEventListener() {} }));

  test.each([
    ['dark', null, 'dark'],
    ['light', true, 'light'],
    ['system', true, 'dark'],
    ['system', false, 'light'],
    ['system', null, 'light'],
  ] as const)('%s with a system preference for dark %s gives %s', (choice, dark, scheme) => {
    systemPrefers(dark);
    applyTheme(choice);
    expect(root().getAttribute('data-ix-theme')).toBe('classic');
    expect(root().getAttribute('data-ix-color-schema')).toBe(scheme);
    expect(root().getAttribute('data-corvane-scheme')).toBe(scheme);
  });
});
