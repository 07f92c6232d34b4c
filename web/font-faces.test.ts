import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { describe, expect, test } from 'vitest';
import { firstScreenFaceFiles, fontFaces, pickFontFaces } from './font-faces.ts';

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

describe('the first screen\'s faces and the later ones', () => {
  const FIRST = { texts: ['欢迎回来', 'Sign in'], families: ['Inter', 'Noto Sans SC'] };
  const transform = (pkg: string, query: string) => {
    const plugin = fontFaces(FIRST) as unknown as { transform: (code: string, id: string) => { code: string } };
    const id = require.resolve(`@fontsource-variable/${pkg}/wght.css`) + query;
    return files(plugin.transform(sheet(pkg), id).code);
  };

  test('the first screen gets the faces that draw its texts, each in its first family', () => {
    const first = firstScreenFaceFiles(sheet, FIRST.texts, FIRST.families);
    expect([...first].filter((file) => file.startsWith('inter-'))).toEqual(['inter-latin-wght-normal.woff2']);
    const noto = [...first].filter((file) => file.startsWith('noto-sans-sc-'));
    expect(noto.length).toBeGreaterThan(0);
    expect(noto.length).toBeLessThanOrEqual(4);
  });

  test.each(['inter', 'noto-sans-sc', 'jetbrains-mono'])('%s: the plain sheet and ?later share out every face once', (pkg) => {
    const plain = transform(pkg, '');
    const later = transform(pkg, '?later');
    expect(new Set([...plain, ...later])).toEqual(new Set(files(pickFontFaces(pkg, sheet(pkg)))));
    expect(plain.filter((file) => later.includes(file))).toEqual([]);
  });
});
