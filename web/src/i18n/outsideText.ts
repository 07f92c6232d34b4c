// Whether the string tables hold a text for a value that comes from outside (a code or status
// written by a worker or an agent, a field name from a file, a row's value). The translation
// library's own `exists` walks its tables like any JavaScript object, so `constructor`,
// `toString` or `__proto__` count as known there and then show a function's source or the
// library's own error. Here every step of the dotted key must be an own member of the loaded
// tables, and the end must be a text.
import type { i18n } from 'i18next';
import { translator } from './translator';

/** The tables as far as this lookup reads them: the languages in use and their loaded texts. */
export type LoadedTables = Pick<i18n, 'languages' | 'getResourceBundle'>;

const NAMESPACE = 'translation';

function holdsText(table: unknown, segments: readonly string[]): boolean {
  let node = table;
  for (const segment of segments) {
    if (node === null || typeof node !== 'object' || !Object.hasOwn(node, segment)) return false;
    node = (node as Record<string, unknown>)[segment];
  }
  return typeof node === 'string';
}

/**
 * True when a loaded table of the languages in use holds a text under the dotted key. A key
 * holding ":" is never one: the library would read what comes before it as a namespace.
 */
export function hasText(key: string, tables: LoadedTables = translator): boolean {
  if (key === '' || key.includes(':')) return false;
  const segments = key.split('.');
  return (tables.languages ?? []).some((language) => holdsText(tables.getResourceBundle(language, NAMESPACE), segments));
}

/**
 * The key `prefix.value` when the value is a non-empty text and the tables hold a text under
 * that key; null otherwise, and the caller shows the value (or its own fallback) instead.
 */
export function outsideTextKey(prefix: string, value: unknown, tables: LoadedTables = translator): string | null {
  if (typeof value !== 'string' || value === '') return null;
  const key = `${prefix}.${value}`;
  return hasText(key, tables) ? key : null;
}

/** The text for an outside value when the tables hold one, else the fallback (the value itself). */
export function outsideText(translate: (key: string) => string, prefix: string, value: string, fallback: string = value): string {
  const key = outsideTextKey(prefix, value);
  return key !== null ? translate(key) : fallback;
}
