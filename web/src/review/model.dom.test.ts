// Part anchors, the locator and scope texts and the display names of comment files.
import { describe, expect, test } from 'vitest';
import { translator } from '../i18n/translator';
import {
  clipText,
  countPartComments,
  isValidPartId,
  locatorText,
  partAnchor,
  partTarget,
  pinsForView,
  scopeText,
  uniqueDisplayName,
  type CommentAnchor,
  type ReviewComment,
  type Translate,
} from './model';

const tIn = (language: string): Translate => {
  const t = translator.getFixedT(language);
  return (key, values) => String(t(key, values as never));
};
const en = tIn('en');
const zh = tIn('zh-CN');

let ids = 0;
function draft(anchor: CommentAnchor | null, fields: Partial<ReviewComment> = {}): ReviewComment {
  const id = `c${++ids}`;
  return { id, task_id: 't', job_id: 'v1', body: 'b', anchor, files: [], submitted_in: null, created_at: '', updated_at: '', ...fields };
}

describe('part ids and targets', () => {
  test.each([
    ['A-01', false, 'part:A-01'],
    ['.hidden', false, null],
    ['a/b', false, null],
    [' A', false, null],
    ['A\u3000', false, null],
    ['A\u00A0', false, null],
    ['x'.repeat(81), false, null],
    ['x'.repeat(80), false, `part:${'x'.repeat(80)}`],
    ['𝔸'.repeat(80), false, `part:${'𝔸'.repeat(80)}`],
    ['', false, null],
    ['a\u0085b', false, null],
    ['a\tb', false, null],
    ['cost$', false, null],
    ['a`b', false, null],
    ['a|b', false, null],
    ['零件 一', false, 'part:零件 一'],
    ['parts[3]', true, null],
    ['parts[3]', false, 'part:parts[3]'],
    ['parts[x]', true, 'part:parts[x]'],
  ])('%j (other %s) → %s', (id, other, target) => {
    expect(partTarget(id, other)).toBe(target);
    expect(isValidPartId(id)).toBe(target !== null || (other && id === 'parts[3]'));
  });
});

describe('clipText', () => {
  test('keeps a text of n code points, cuts a longer one with an ellipsis and no trailing space', () => {
    expect(clipText('abc', 3)).toBe('abc');
    expect(clipText('ab cd', 4)).toBe('ab…');
    expect(clipText('😀'.repeat(301))).toBe(`${'😀'.repeat(299)}…`);
    expect(Array.from(clipText('😀'.repeat(301))).length).toBe(300);
  });
});

describe('partAnchor', () => {
  test('an unnameable part without a quote carries its id as the quote', () => {
    expect(partAnchor({ id: 'a/b' }, 'drawing')).toEqual({ kind: 'part', view: 'drawing', target: null, label: 'a/b', quote: 'a/b' });
  });

  test('a nameable part without a quote has no quote', () => {
    const anchor = partAnchor({ id: 'A-01' }, 'header');
    expect(anchor).toEqual({ kind: 'part', view: 'header', target: 'part:A-01', label: 'A-01' });
    expect('quote' in anchor).toBe(false);
  });

  test('NUL becomes U+FFFD in label and quote; the quote is trimmed and clipped', () => {
    const anchor = partAnchor({ id: 'A\u0000' }, 'facts', { quote: `  x\u0000${'y'.repeat(400)}  ` });
    expect(anchor.label).toBe('A\uFFFD');
    expect(anchor.target).toBeNull();
    expect(anchor.quote!.startsWith('x\uFFFD')).toBe(true);
    expect(Array.from(anchor.quote!).length).toBe(300);
  });

  test('a quote of white space only is left out, even for an unnameable part', () => {
    expect('quote' in partAnchor({ id: 'a/b' }, 'card', { quote: '   ' })).toBe(false);
  });

  test('point and space only together; the point is a copy', () => {
    const point: [number, number] = [1, 2];
    const anchor = partAnchor({ id: 'A' }, 'drawing', { point, space: 'dxf', file: 'a.dxf' });
    expect(anchor).toMatchObject({ point: [1, 2], space: 'dxf', file: 'a.dxf' });
    point[0] = 9;
    expect(anchor.point).toEqual([1, 2]);
    expect(partAnchor({ id: 'A' }, 'drawing', { point: [1, 2] })).not.toHaveProperty('point');
    expect(partAnchor({ id: 'A' }, 'drawing', { space: 'image' })).not.toHaveProperty('space');
  });
});

describe('locatorText', () => {
  const drawing = (point: [number, number], space: 'dxf' | 'image') => partAnchor({ id: 'A-01' }, 'drawing', { point, space });

  test.each([
    ['no anchor', null, 'Whole job'],
    ['dxf point with one decimal, no minus zero', drawing([12.34, -0.04], 'dxf'), 'Part A-01 · Drawing · point (12.3, 0.0)'],
    ['image point without decimals', drawing([12.34, -0.04], 'image'), 'Part A-01 · Drawing · point (12, 0)'],
    ['negative values keep their sign', drawing([-3.26, -0.6], 'dxf'), 'Part A-01 · Drawing · point (-3.3, -0.6)'],
    ['header adds no view', partAnchor({ id: 'A-01' }, 'header'), 'Part A-01'],
    ['overview adds no view', partAnchor({ id: 'A-01' }, 'overview'), 'Part A-01'],
    ['3d is named 3D', partAnchor({ id: 'A-01' }, '3d'), 'Part A-01 · 3D'],
    ['flat', partAnchor({ id: 'A-01' }, 'flat'), 'Part A-01 · Flat pattern'],
    ['card', partAnchor({ id: 'A-01' }, 'card'), 'Part A-01 · Process card'],
    ['facts', partAnchor({ id: 'A-01' }, 'facts'), 'Part A-01 · Details'],
    ['a point that is not finite is left out', { kind: 'part', view: 'drawing', target: 'part:A', label: 'A', point: [1, Number.NaN], space: 'dxf' } as CommentAnchor, 'Part A · Drawing'],
    ['another kind with a label', { kind: 'file', label: 'notes.md' }, 'notes.md'],
    ['another kind without a label', { kind: 'file', label: '' }, 'Whole job'],
  ])('%s', (_name, anchor, expected) => {
    expect(locatorText(anchor as CommentAnchor | null, en)).toBe(expected);
  });

  test('in Chinese', () => {
    expect(locatorText(drawing([1, 2], 'image'), zh)).toBe('零件 A-01 · 原图 · 点 (1, 2)');
    expect(locatorText(null, zh)).toBe('整单意见');
  });
});

describe('scopeText', () => {
  const onPart = (id: string) => draft(partAnchor({ id }, 'header'));

  test('two drafts on part A and a whole-job draft name A once, with the whole-job sentence', () => {
    expect(scopeText([onPart('A'), onPart('A'), draft(null)], en)).toBe(
      "Only changes: part A. For the whole-job comments, the agent first lists what it will change; anything it doesn't list stays as it is",
    );
  });

  test('targets in order of first appearance, joined by the separator', () => {
    expect(scopeText([onPart('B'), onPart('A'), onPart('B')], en)).toBe('Only changes: part B, part A. Everything else stays as it is');
    expect(scopeText([onPart('B'), onPart('A')], zh)).toBe('只改：零件 B、零件 A。其余原样保留');
  });

  test('an unnameable part counts as whole-job; no drafts give nothing', () => {
    expect(scopeText([onPart('a/b')], en)).toBe("Only changes: what the agent lists for the whole-job comments; anything it doesn't list stays as it is");
    expect(scopeText([], en)).toBe('');
  });
});

describe('pins and counts', () => {
  const at = { jobId: 'v1', partId: 'A', view: 'drawing' as const, file: 'a.dxf', space: 'dxf' as const };
  const pinned = (fields: Partial<ReviewComment> = {}, options: Parameters<typeof partAnchor>[2] = { point: [1, 2], space: 'dxf', file: 'a.dxf' }) =>
    draft(partAnchor({ id: 'A' }, 'drawing', options), fields);

  test('only drafts of the version, part, view, file and space with a finite point; n counts the whole list', () => {
    const list = [
      draft(null),
      pinned(),
      pinned({ job_id: 'v0' }),
      pinned({}, { point: [1, 2], space: 'image', file: 'a.dxf' }),
      pinned({}, { point: [1, 2], space: 'dxf', file: 'b.dxf' }),
      pinned({}, { point: [1, 2], space: 'dxf' }),
      pinned({}, { point: [Number.POSITIVE_INFINITY, 2], space: 'dxf', file: 'a.dxf' }),
      draft(partAnchor({ id: 'A' }, 'flat', { point: [1, 2], space: 'dxf', file: 'a.dxf' })),
      pinned({}, { point: [3, 4], space: 'dxf', file: 'a.dxf' }),
    ];
    expect(pinsForView(list, at)).toEqual([
      { id: list[1]!.id, n: 2, point: [1, 2] },
      { id: list[8]!.id, n: 9, point: [3, 4] },
    ]);
  });

  test('a missing file matches only a missing file', () => {
    const list = [pinned({}, { point: [5, 6], space: 'image' }), pinned({}, { point: [5, 6], space: 'image', file: 'x.png' })];
    expect(pinsForView(list, { jobId: 'v1', partId: 'A', view: 'drawing', space: 'image' }).map((pin) => pin.n)).toEqual([1]);
  });

  test('countPartComments counts part anchors by label', () => {
    expect(countPartComments([pinned(), draft(partAnchor({ id: 'A' }, 'header')), draft(partAnchor({ id: 'B' }, 'header')), draft(null)], 'A')).toBe(2);
  });
});

describe('uniqueDisplayName', () => {
  test.each([
    ['a free name stays', 'a.png', [], 'a.png'],
    ['a taken name is numbered before its extension', 'a.png', ['a.png'], 'a (2).png'],
    ['the first free number', 'a.png', ['a.png', 'a (2).png'], 'a (3).png'],
    ['two dots only', '..', [], 'file'],
    ['an empty name', '', [], 'file'],
    ['dots in white space', ' \u3000.. ', [], 'file'],
    ['a taken "file"', '...', ['file'], 'file (2)'],
    ['slashes become underscores', 'a/b\\c.txt', [], 'a_b_c.txt'],
    ['a leading dot is no extension', '.env', ['.env'], '.env (2)'],
    ['the last dot splits', 'a.tar.gz', ['a.tar.gz'], 'a.tar (2).gz'],
  ])('%s', (_name, name, taken, expected) => {
    expect(uniqueDisplayName(name, taken)).toBe(expected);
  });
});
