// The user's local preferences, kept in local storage as JSON. A missing, unparsable or
// ill-typed value gives the default; a change made by another window of the page's origin is
// taken over. Signing out keeps them.
import { atom } from 'jotai';
import { atomWithStorage } from 'jotai/utils';
import { applyTheme, THEME_STORAGE_KEY, type ThemeChoice } from './theme';

interface SyncStorage<T> {
  getItem(key: string, fallback: T): T;
  setItem(key: string, value: T): void;
  removeItem(key: string): void;
  subscribe(key: string, callback: (value: T) => void, fallback: T): () => void;
}

/** A local-storage binding that gives the default for anything that is not a valid value. */
export function preferenceStorage<T>(isValid: (value: unknown) => value is T): SyncStorage<T> {
  const read = (raw: string | null, fallback: T): T => {
    if (raw === null) return fallback;
    try {
      const value: unknown = JSON.parse(raw);
      return isValid(value) ? value : fallback;
    } catch {
      return fallback;
    }
  };
  return {
    getItem(key, fallback) {
      try {
        return read(localStorage.getItem(key), fallback);
      } catch {
        return fallback;
      }
    },
    setItem(key, value) {
      try {
        localStorage.setItem(key, JSON.stringify(value));
      } catch {
        // Storage full or refused: the choice holds for this page only.
      }
    },
    removeItem(key) {
      try {
        localStorage.removeItem(key);
      } catch {
        // As above.
      }
    },
    subscribe(key, callback, fallback) {
      const onStorage = (event: StorageEvent) => {
        if (event.storageArea === localStorage && event.key === key) callback(read(event.newValue, fallback));
      };
      window.addEventListener('storage', onStorage);
      return () => window.removeEventListener('storage', onStorage);
    },
  };
}

const isThemeChoice = (value: unknown): value is ThemeChoice => value === 'dark' || value === 'light' || value === 'system';
const isBoolean = (value: unknown): value is boolean => typeof value === 'boolean';
const isFolder = (value: unknown): value is string | null => value === null || (typeof value === 'string' && value !== '');

function preferenceAtom<T>(key: string, fallback: T, isValid: (value: unknown) => value is T) {
  return atomWithStorage<T>(key, fallback, preferenceStorage(isValid), { getOnInit: true });
}

export const themeAtom = preferenceAtom<ThemeChoice>(THEME_STORAGE_KEY, 'dark', isThemeChoice);
/** The download folder, or null for the system's Downloads folder. */
export const downloadDirAtom = preferenceAtom<string | null>('corvane-download-dir', null, isFolder);
/** Always ask where to save. */
export const downloadAskAtom = preferenceAtom<boolean>('corvane-download-ask', false, isBoolean);
/** The side menu stays open. */
export const menuPinnedAtom = preferenceAtom<boolean>('corvane-menu-pinned', false, isBoolean);

/** Changes the theme: stores the choice and applies it at once. */
export const changeThemeAtom = atom(null, (_get, set, choice: ThemeChoice) => {
  set(themeAtom, choice);
  applyTheme(choice);
});
