import type { RootContent } from 'hast';
import { expect, test } from 'vitest';
import { FIRST_PIECE_CHARS, markdownPieces } from './markdownChunks';
import { markdownTree } from './markdownRead';

// Each section holds what a careless cut would break: a fence with heading marks and blank lines
// inside, a loose list, a quote, a table, a reference to a definition at the end of the text.
const section = (n: number) => `## Part ${n}

The part **P-${n}** is cut from 2 mm steel, see [the drawing][d] and <b>raw</b>.

\`\`\`
# not a heading ${n}

also code
\`\`\`

- thickness: 2 mm

- finish: powder coat
  still the finish

> a quote
continued lazily

| item | value |
|---|---|
| row | ${n} |

Closing words of part ${n}.
`;

const blocksOf = (text: string): RootContent[] =>
  markdownTree(text).children.filter((node) => !(node.type === 'text' && node.value.trim() === ''));

test('a long report read in pieces reads as the whole does', { timeout: 30_000 }, () => {
  const text = `# Report\n\n${Array.from({ length: 120 }, (_, n) => section(n)).join('\n')}\n[d]: https://example.com/d\n`;
  const pieces = markdownPieces(text);
  expect(pieces.length).toBeGreaterThan(2);
  expect(pieces[0]!.length).toBeLessThan(FIRST_PIECE_CHARS * 2);
  expect(pieces.flatMap(blocksOf)).toEqual(blocksOf(text));
});

test('a short text is one piece, and a long fence is never cut', () => {
  expect(markdownPieces('# a\n\ntext')).toEqual(['# a\n\ntext']);
  const fence = `\`\`\`\n${'# line\n\nword\n'.repeat(10_000)}\`\`\`\n\n`;
  expect(markdownPieces(`intro\n\n${fence}after\n`)).toEqual([`intro\n\n${fence}`, 'after\n']);
});
