// Two text diffs, by words and by lines, over one longest-common-subsequence walk. Both are
// pure: the same texts always give the same runs.

export type TextDiffKind = 'same' | 'removed' | 'added';

/** One run of a diff, in output order. The same and removed runs give the old text; the same and added runs the new. */
export interface TextDiffPart {
  kind: TextDiffKind;
  text: string;
}

/** Above this many tokens (or lines) on either side the diff gives up on the table and replaces the whole. */
export const DIFF_LIMIT = 4000;

const WORD_CHARACTER = /[A-Za-z0-9./-]/;

/**
 * Words of Latin letters, digits, ".", "-" and "/" are one token each; every other character
 * is a token by itself, so Chinese, Japanese and Korean text compares character by character.
 * Characters outside the Basic Multilingual Plane count as one.
 */
export function wordTokens(text: string): string[] {
  const tokens: string[] = [];
  let word = '';
  for (const character of text) {
    if (WORD_CHARACTER.test(character)) {
      word += character;
      continue;
    }
    if (word) tokens.push(word);
    word = '';
    tokens.push(character);
  }
  if (word) tokens.push(word);
  return tokens;
}

/** Lines that keep their line feed; a last piece without one is a line too. */
export function lineTokens(text: string): string[] {
  const lines: string[] = [];
  let start = 0;
  for (let end = text.indexOf('\n'); end >= 0; end = text.indexOf('\n', start)) {
    lines.push(text.slice(start, end + 1));
    start = end + 1;
  }
  if (start < text.length) lines.push(text.slice(start));
  return lines;
}

/** Lengths of the common prefix and of the common suffix of what remains. */
function commonEnds(a: readonly string[], b: readonly string[]): { prefix: number; suffix: number } {
  let prefix = 0;
  while (prefix < a.length && prefix < b.length && a[prefix] === b[prefix]) prefix++;
  let suffix = 0;
  while (suffix < a.length - prefix && suffix < b.length - prefix && a[a.length - 1 - suffix] === b[b.length - 1 - suffix]) suffix++;
  return { prefix, suffix };
}

type Step = { kind: TextDiffKind; token: string };

/**
 * Walks the longest-common-subsequence table of the two token lists from the start; where
 * both choices are as good, the removal comes first.
 */
function* walk(a: readonly string[], b: readonly string[]): Generator<Step> {
  const m = a.length;
  const n = b.length;
  const width = n + 1;
  // cell(i, j) = length of the common subsequence of a[i..] and b[j..]; the last row and column stay 0.
  const cells = new Uint16Array((m + 1) * width);
  for (let i = m - 1; i >= 0; i--) {
    for (let j = n - 1; j >= 0; j--) {
      cells[i * width + j] = a[i] === b[j] ? cells[(i + 1) * width + j + 1]! + 1 : Math.max(cells[(i + 1) * width + j]!, cells[i * width + j + 1]!);
    }
  }
  let i = 0;
  let j = 0;
  while (i < m || j < n) {
    if (i < m && j < n && a[i] === b[j]) {
      yield { kind: 'same', token: a[i]! };
      i++;
      j++;
    } else if (i < m && (j >= n || cells[(i + 1) * width + j]! >= cells[i * width + j + 1]!)) {
      yield { kind: 'removed', token: a[i]! };
      i++;
    } else {
      yield { kind: 'added', token: b[j]! };
      j++;
    }
  }
}

/** Appends text to the last run when it has the same kind, else starts a run. */
function append(runs: TextDiffPart[], kind: TextDiffKind, text: string): void {
  if (text === '') return;
  const last = runs[runs.length - 1];
  if (last?.kind === kind) last.text += text;
  else runs.push({ kind, text });
}

function equalTexts(a: string, b: string): TextDiffPart[] | null {
  if (a !== b) return null;
  return a === '' ? [] : [{ kind: 'same', text: a }];
}

export function diffWords(before: string, after: string): TextDiffPart[] {
  const equal = equalTexts(before, after);
  if (equal) return equal;
  const a = wordTokens(before);
  const b = wordTokens(after);
  const runs: TextDiffPart[] = [];
  if (a.length > DIFF_LIMIT || b.length > DIFF_LIMIT) {
    append(runs, 'removed', before);
    append(runs, 'added', after);
    return runs;
  }
  const { prefix, suffix } = commonEnds(a, b);
  for (const token of a.slice(0, prefix)) append(runs, 'same', token);
  for (const step of walk(a.slice(prefix, a.length - suffix), b.slice(prefix, b.length - suffix))) append(runs, step.kind, step.token);
  for (const token of a.slice(a.length - suffix)) append(runs, 'same', token);
  // A removal always reads before the addition that replaces it.
  for (let k = 0; k + 1 < runs.length; k++) {
    if (runs[k]!.kind === 'added' && runs[k + 1]!.kind === 'removed') {
      [runs[k], runs[k + 1]] = [runs[k + 1]!, runs[k]!];
    }
  }
  return runs;
}

export function diffLines(before: string, after: string): TextDiffPart[] {
  const equal = equalTexts(before, after);
  if (equal) return equal;
  const a = lineTokens(before);
  const b = lineTokens(after);
  const runs: TextDiffPart[] = [];
  const appendRuns = (parts: readonly TextDiffPart[]) => {
    for (const part of parts) append(runs, part.kind, part.text);
  };
  const { prefix, suffix } = commonEnds(a, b);
  append(runs, 'same', a.slice(0, prefix).join(''));
  const oldMiddle = a.slice(prefix, a.length - suffix);
  const newMiddle = b.slice(prefix, b.length - suffix);
  if (oldMiddle.length > DIFF_LIMIT || newMiddle.length > DIFF_LIMIT) {
    appendRuns(diffWords(oldMiddle.join(''), newMiddle.join('')));
  } else {
    // Unmatched lines gather into blocks, which are compared word by word at the next equal line.
    let removed = '';
    let added = '';
    const flush = () => {
      if (removed || added) appendRuns(diffWords(removed, added));
      removed = '';
      added = '';
    };
    for (const step of walk(oldMiddle, newMiddle)) {
      if (step.kind === 'removed') removed += step.token;
      else if (step.kind === 'added') added += step.token;
      else {
        flush();
        append(runs, 'same', step.token);
      }
    }
    flush();
  }
  append(runs, 'same', a.slice(a.length - suffix).join(''));
  return runs;
}
