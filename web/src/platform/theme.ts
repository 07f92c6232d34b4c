import { themeSwitcher } from '@siemens/ix';

export type ThemeChoice = 'dark' | 'light' | 'system';
export type ColorScheme = 'dark' | 'light';

export const THEME_STORAGE_KEY = 'corvane-theme';
const SYSTEM_DARK = '(prefers-color-scheme: dark)';

function systemPrefersDark(): boolean {
  return typeof window.matchMedia === 'function' && window.matchMedia(SYSTEM_DARK).matches;
}

export function schemeOf(choice: ThemeChoice | string): ColorScheme {
  if (choice === 'system') return systemPrefersDark() ? 'dark' : 'light';
  return choice === 'light' ? 'light' : 'dark';
}

/** Sets the UI kit's theme and the stylesheet's scheme for the choice. */
export function applyTheme(choice: ThemeChoice | string): void {
  const scheme = schemeOf(choice);
  const root = document.documentElement;
  try {
    themeSwitcher.setTheme('classic', scheme);
  } catch {
    // The kit's theme service is only a convenience; the attributes below do the work.
  }
  root.setAttribute('data-ix-theme', 'classic');
  root.setAttribute('data-ix-color-schema', scheme);
  root.setAttribute('data-corvane-scheme', scheme);
}

/** The stored theme choice; empty or unreadable gives "dark". */
export function readStoredTheme(): ThemeChoice {
  try {
    const raw = localStorage.getItem(THEME_STORAGE_KEY);
    const value: unknown = raw === null ? 'dark' : JSON.parse(raw);
    return value === 'light' || value === 'system' || value === 'dark' ? value : 'dark';
  } catch {
    return 'dark';
  }
}

/** Re-applies "system" whenever the system's preference changes and the stored choice is "system". */
export function followSystemScheme(): void {
  if (typeof window.matchMedia !== 'function') return;
  window.matchMedia(SYSTEM_DARK).addEventListener('change', () => {
    if (readStoredTheme() === 'system') applyTheme('system');
  });
}
