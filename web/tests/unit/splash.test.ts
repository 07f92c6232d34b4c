import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { runInNewContext } from 'node:vm';
import { describe, expect, test } from 'vitest';

const script = readFileSync(join(import.meta.dirname, '../../public/splash.js'), 'utf8');

type Preference = 'light' | 'dark' | null;

/** Runs the pre-paint script against a stored theme, a stored locale and a system preference. */
function runSplash(stored: { theme?: string; locale?: string }, preference: Preference, storageFails = false) {
  const attributes: Record<string, string> = { lang: 'zh-CN', 'data-ix-color-schema': 'dark' };
  const values: Record<string, string | undefined> = { 'corvane-theme': stored.theme, 'corvane-locale': stored.locale };
  const localStorage = {
    getItem(key: string) {
      if (storageFails) throw new Error('storage is off');
      return values[key] ?? null;
    },
  };
  const matchMedia = (query: string) => ({
    matches: preference !== null && query === `(prefers-color-scheme: ${preference})`,
  });
  const documentElement = { setAttribute: (name: string, value: string) => (attributes[name] = value) };
  runInNewContext(script, { localStorage, window: { matchMedia }, document: { documentElement } });
  return attributes;
}

describe('splash.js', () => {
  test.each([
    ['unset', undefined, null, 'dark'],
    ['"light"', '"light"', null, 'light'],
    ['"dark"', '"dark"', 'light', 'dark'],
    ['"system" with a light system', '"system"', 'light', 'light'],
    ['"system" with a dark system', '"system"', 'dark', 'dark'],
    ['"system" with no preference', '"system"', null, 'dark'],
    ['not JSON', 'light', 'light', 'dark'],
    ['an empty JSON text', '""', 'light', 'dark'],
    ['JSON of another kind', '{"theme":"light"}', 'light', 'dark'],
  ])('theme %s gives %s', (_name, theme, preference, scheme) => {
    const attributes = runSplash({ theme }, preference as Preference);
    expect(attributes['data-ix-color-schema']).toBe(scheme);
    expect(attributes['data-corvane-scheme']).toBe(scheme);
  });

  test.each([
    ['a stored locale is copied unchecked', 'fr', 'fr'],
    ['an empty locale leaves the shipped language', '', 'zh-CN'],
    ['no locale leaves the shipped language', undefined, 'zh-CN'],
  ])('%s', (_name, locale, lang) => {
    expect(runSplash({ locale }, null).lang).toBe(lang);
  });

  test('storage errors are ignored: dark, shipped language', () => {
    const attributes = runSplash({ theme: '"light"', locale: 'en' }, 'light', true);
    expect(attributes['data-corvane-scheme']).toBe('dark');
    expect(attributes.lang).toBe('zh-CN');
  });
});
