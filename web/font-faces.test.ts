import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { describe, expect, test } from 'vitest';
import { pickFontFaces } from './font-faces.ts';

const require = createRequire(import.meta.url);
const sheet = (pkg: string) => readFileSync(require.resolve(`@fontsource-variable/${pkg}/wght.css`), 'utf8');
const families = (css: string) => new Set([...css.matchAll(/font-family: '([^']+)'/g)].map((m) => m[1]));
const files = (css: string) => [...css.matchAll(/url\(\.\/files\/([^)]+)\)/g)].map((m) => m[1]!);

describe('the font faces taken from the packages', () => {
  test.each([
    ['inter', 'Inter'],
    ['jetbrains-mono', 'JetBrains Mono'],
    ['noto-sans-sc', 'Noto Sans SC'],
  ])('%s is named %s and keeps only the wanted subsets', (pkg, family) => {
    const css = pickFontFaces(pkg, sheet(pkg));
    expect(families(css)).toEqual(new Set([family]));
    expect(files(css).some((file) => file.includes('vietnamese'))).toBe(false);
  });

  test('Latin, Greek and Cyrillic of Inter; every Chinese chunk of Noto Sans SC', () => {
    const inter = files(pickFontFaces('inter', sheet('inter')));
    for (const subset of ['latin', 'latin-ext', 'greek', 'cyrillic']) expect(inter).toContain(`inter-${subset}-wght-normal.woff2`);
    const noto = files(pickFontFaces('noto-sans-sc', sheet('noto-sans-sc')));
    expect(noto.length).toBeGreaterThan(90);
    expect(noto.every((file) => /^noto-sans-sc-\d+-wght-normal\.woff2$/.test(file))).toBe(true);
  });
});
