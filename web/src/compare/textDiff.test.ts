import { describe, expect, test } from 'vitest';
import { diffLines, diffWords, lineTokens, wordTokens, type TextDiffPart } from './textDiff';

const same = (text: string): TextDiffPart => ({ kind: 'same', text });
const removed = (text: string): TextDiffPart => ({ kind: 'removed', text });
const added = (text: string): TextDiffPart => ({ kind: 'added', text });

/** Both sides can be read back from any diff. */
function sides(parts: readonly TextDiffPart[]): [string, string] {
  const old = parts.filter((p) => p.kind !== 'added').map((p) => p.text).join('');
  const now = parts.filter((p) => p.kind !== 'removed').map((p) => p.text).join('');
  return [old, now];
}

describe('word tokens', () => {
  test.each([
    ['M8x20 螺栓', ['M8x20', ' ', '螺', '栓']],
    ['a.b-c/d,e', ['a.b-c/d', ',', 'e']],
    ['カナ한글', ['カ', 'ナ', '한', '글']],
    ['x𠀀y', ['x', '𠀀', 'y']],
    ['', []],
  ])('%j', (text, tokens) => expect(wordTokens(text)).toEqual(tokens));

  test('lines keep their line feeds; a last piece without one is a line', () => {
    expect(lineTokens('a\nb\n')).toEqual(['a\n', 'b\n']);
    expect(lineTokens('a\n\nb')).toEqual(['a\n', '\n', 'b']);
  });
});

describe('diffWords', () => {
  test.each<[string, string, string, TextDiffPart[]]>([
    ['two empty texts', '', '', []],
    ['equal texts', 'same text', 'same text', [same('same text')]],
    ['one word replaced', 'a b', 'a c', [same('a '), removed('b'), added('c')]],
    ['Chinese by character, Latin by word', '螺栓A1', '螺栓A2', [same('螺栓'), removed('A1'), added('A2')]],
    ['empty old side', '', 'new words', [added('new words')]],
    ['empty new side', 'old words', '', [removed('old words')]],
    ['a word inserted after one replaced', 'x a y', 'x b c y', [same('x '), removed('a'), added('b c'), same(' y')]],
    ['a word put in front', 'a c', 'b a d', [added('b '), same('a '), removed('c'), added('d')]],
  ])('%s', (_, before, after, expected) => {
    const parts = diffWords(before, after);
    expect(parts).toEqual(expected);
    expect(sides(parts)).toEqual([before, after]);
  });

  test('a removal never follows the addition next to it, and both texts read back', () => {
    const words = ['a', 'b', 'c', '件'];
    const texts = words.flatMap((x) => words.flatMap((y) => [`${x} ${y}`, ...words.map((z) => `${x}${y} ${z}`)]));
    for (const before of texts) {
      for (const after of texts) {
        const parts = diffWords(before, after);
        expect(sides(parts)).toEqual([before, after]);
        for (let k = 0; k + 1 < parts.length; k++) expect([parts[k]!.kind, parts[k + 1]!.kind]).not.toEqual(['added', 'removed']);
      }
    }
  });

  test('more than 4000 tokens on a side replaces the whole text', () => {
    const long = Array.from({ length: 2001 }, (_, i) => `w${i}`).join(' ');
    expect(long.split(/(\s)/).length).toBe(4001);
    expect(diffWords(long, 'a b')).toEqual([removed(long), added('a b')]);
    expect(diffWords('', long + ' x')).toEqual([added(long + ' x')]);
  });

  test('a table of nearly 4000 by 4000 tokens keeps its long common run', () => {
    // Different first and last words leave nothing to trim, so the whole table is walked.
    const middle = Array.from({ length: 1998 }, (_, i) => `m${i}`).join(' ');
    const before = `A ${middle} Z`;
    const after = `B ${middle} Y`;
    expect(wordTokens(before)).toHaveLength(3999);
    const parts = diffWords(before, after);
    expect(parts).toEqual([removed('A'), added('B'), same(` ${middle} `), removed('Z'), added('Y')]);
  });

  test('4000 tokens a side still diff word by word', () => {
    const base = Array.from({ length: 2000 }, (_, i) => `w${i}`);
    const before = base.join(' ');
    const after = base.map((w, i) => (i === 1000 ? 'changed' : w)).join(' ');
    const parts = diffWords(before, after);
    expect(parts.map((p) => p.kind)).toEqual(['same', 'removed', 'added', 'same']);
    expect(parts[1]!.text).toBe('w1000');
  });
});

describe('diffLines', () => {
  const ten = Array.from({ length: 10 }, (_, i) => `line ${i}\n`);

  test('two empty texts and equal texts', () => {
    expect(diffLines('', '')).toEqual([]);
    expect(diffLines('a\nb\n', 'a\nb\n')).toEqual([same('a\nb\n')]);
  });

  test('one line of ten changed: the equal lines as same text around a word diff', () => {
    const after = ten.map((line, i) => (i === 4 ? 'line four\n' : line));
    expect(diffLines(ten.join(''), after.join(''))).toEqual([
      same(ten.slice(0, 4).join('') + 'line '),
      removed('4'),
      added('four'),
      same('\n' + ten.slice(5).join('')),
    ]);
  });

  test('a missing final line feed makes the last line differ', () => {
    expect(diffLines('a\nb', 'a\nb\n')).toEqual([same('a\nb'), added('\n')]);
  });

  test('lines removed and added between equal lines are compared as blocks', () => {
    const parts = diffLines('keep\nold one\nold two\nkeep too\n', 'keep\nnew one\nkeep too\nextra\n');
    // The block "old one\nold two\n" against "new one\n", word by word, then the equal line.
    expect(parts).toEqual([same('keep\n'), removed('old'), added('new'), same(' one'), removed('\nold two'), same('\nkeep too\n'), added('extra\n')]);
  });

  test('no two neighbouring runs of one kind come from the line walk', () => {
    const parts = diffLines('a\nb\nc\nd\n', 'a\nx\nc\ny\n');
    expect(sides(parts)).toEqual(['a\nb\nc\nd\n', 'a\nx\nc\ny\n']);
    for (let k = 0; k + 1 < parts.length; k++) expect(parts[k]!.kind).not.toBe(parts[k + 1]!.kind);
  });

  test('more than 4000 lines in the middle fall back to the word diff of the middles', () => {
    const lines = Array.from({ length: 4001 }, (_, i) => `r${i}\n`);
    const before = `head\n${lines.join('')}tail\n`;
    const after = 'head\nonly\ntail\n';
    // The middles are over 4000 words too, so the word diff replaces them whole.
    expect(diffLines(before, after)).toEqual([same('head\n'), removed(lines.join('')), added('only\n'), same('tail\n')]);
  });
});
