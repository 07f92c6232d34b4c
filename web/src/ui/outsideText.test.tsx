import { render } from '@testing-library/react';
import { readdirSync, readFileSync } from 'node:fs';
import { join, relative } from 'node:path';
import { describe, expect, test } from 'vitest';
import { markBidiControls, OutsideText } from './outsideText';

describe('markBidiControls', () => {
  test.each([
    ['name-\u202Efdp.exe.txt', 'name-‹U+202E›fdp.exe.txt'],
    ['\u202E0001$', '‹U+202E›0001$'],
    ['a\u2066b\u2069\u200Fc\u061C', 'a‹U+2066›b‹U+2069›‹U+200F›c‹U+061C›'],
    ['\u202A\u202B\u202C\u202D\u200E\u2067\u2068', '‹U+202A›‹U+202B›‹U+202C›‹U+202D›‹U+200E›‹U+2067›‹U+2068›'],
    ['报价单 R2.xlsx', '报价单 R2.xlsx'],
    ['עברית.txt', 'עברית.txt'],
  ])('%j → %s', (text, shown) => expect(markBidiControls(text)).toBe(shown));

  test('an outside name is isolated and shows its controls', () => {
    const { container } = render(<OutsideText text={'x\u202Etxt.exe'} />);
    expect(container.innerHTML).toBe('<bdi>x‹U+202E›txt.exe</bdi>');
  });
});

// Isolating an outside name is where it is shown, so every place that isolates one shows it
// through OutsideText, which also writes out its bidirectional controls.
test('no screen isolates a name without showing its controls', () => {
  const root = join(import.meta.dirname, '..');
  const sources = (folder: string): string[] =>
    readdirSync(folder, { withFileTypes: true }).flatMap((entry) =>
      entry.isDirectory() ? sources(join(folder, entry.name)) : /\.tsx$/.test(entry.name) && !/\.test\.tsx$/.test(entry.name) ? [join(folder, entry.name)] : [],
    );
  const isolating = sources(root)
    .filter((file) => !file.endsWith('outsideText.tsx') && /<bdi[\s>]/.test(readFileSync(file, 'utf8')))
    .map((file) => relative(root, file));
  expect(isolating).toEqual([]);
});
