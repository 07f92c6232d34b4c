import { describe, expect, it } from 'vitest';
import { dxfFontText } from './dxfEncoding';
import { dxfFontSubsets } from './dxfFonts';

const subsetsOf = (text: string) =>
  dxfFontSubsets(text)
    .slice(4)
    .map((url) => /noto-sans-sc-(\d+)-400-normal\.woff$/.exec(url)?.[1]);

describe('dxfFontSubsets', () => {
  it('starts with the four base fonts', () => {
    expect(dxfFontSubsets('').map((url) => url.replace(/^.*\//, ''))).toEqual([
      'noto-sans-latin-400-normal.woff',
      'noto-sans-latin-ext-400-normal.woff',
      'noto-sans-greek-400-normal.woff',
      'noto-sans-cyrillic-400-normal.woff',
    ]);
  });

  it.each([
    ['Latin letters, digits and Greek', 'Flat pattern R2.5 α β Ж', []],
    ['one Chinese character', 'Plate 中', ['119']],
    ['two subsets, once each, in order of first use', '文中文中', ['118', '119']],
    ['%%d and %%p, which the base fonts hold', '90%%d %%P0.1', []],
    ['%%c, drawn as ∅', '%%C10', ['90']],
    ['control characters', '\t\r\n', []],
  ])('%s', (_, input, expected) => {
    expect(subsetsOf(input)).toEqual(expected);
  });

  it("loads the subset of 中 for an escape with a fifth digit, as the renderer draws it", () => {
    expect(subsetsOf(dxfFontText('\\U+4E2D0'))).toEqual(['119']);
  });
});
