import { useSyncExternalStore } from 'react';

const ATTRIBUTES = ['data-ix-theme', 'data-ix-color-schema'];

function read(): string {
  const root = document.documentElement;
  return ATTRIBUTES.map((name) => root.getAttribute(name) ?? '').join(':');
}

function subscribe(listener: () => void): () => void {
  const observer = new MutationObserver(listener);
  observer.observe(document.documentElement, { attributes: true, attributeFilter: ATTRIBUTES });
  return () => observer.disconnect();
}

/** The kit's theme and colour scheme of the page, as "theme:scheme"; it changes when either does. */
export function useThemeKey(): string {
  return useSyncExternalStore(subscribe, read, () => '');
}

export function isLightTheme(key: string): boolean {
  return key.endsWith(':light');
}
