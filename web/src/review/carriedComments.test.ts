import { describe, expect, test } from 'vitest';
import type { JobOptions } from '../data/records';
import { translator } from '../i18n/translator';
import { carriedLocator, redoComments, redoCommentTexts, type CarriedComment } from './carriedComments';

test.each<[string, JobOptions | null, { id: string; text: string }[]]>([
  ['no options', null, []],
  ['no request', { effort: 'high' }, []],
  ['a request that is a list', { redo: [] as never }, []],
  ['comments that are not a list', { redo: { comments: { id: 'a', text: 'b' } } }, []],
  [
    'comments of another shape skipped, the others in order',
    { redo: { comments: [{ id: 'c1', text: 'First' }, { id: 2, text: 'no id' }, 'text', null, { id: 'c3' }, { id: 'c4', text: '' }] } },
    [
      { id: 'c1', text: 'First' },
      { id: 'c4', text: '' },
    ],
  ],
])('%s', (_, options, texts) => {
  expect(redoCommentTexts(options)).toEqual(texts);
  expect(redoComments(options).map(({ id, text }) => ({ id, text }))).toEqual(texts);
});

describe('redoComments rebuilds where each comment pointed', () => {
  const carried = (comment: Record<string, unknown>) => redoComments({ redo: { comments: [{ id: 'c', text: 'T', ...comment }] } } as JobOptions)[0];
  test.each<[string, Record<string, unknown>, Partial<CarriedComment>]>([
    ['nothing but the text', {}, { target: null, anchor: null, locator: null }],
    [
      'a part view with a point',
      { target: 'part:A', where: { view: 'flat', label: 'A', point: [1.5, 2], space: 'dxf', locator: 'Part A · Flat' } },
      { target: 'part:A', locator: 'Part A · Flat', anchor: { kind: 'part', view: 'flat', target: 'part:A', label: 'A', point: [1.5, 2], space: 'dxf' } },
    ],
    [
      'a point of an unknown space is left out',
      { target: 'part:A', where: { view: 'drawing', label: 'A', point: [1, 2], space: 'page' } },
      { anchor: { kind: 'part', view: 'drawing', target: 'part:A', label: 'A' } },
    ],
    [
      'a point that is no pair is left out',
      { target: 'part:A', where: { view: 'drawing', label: 'A', point: [1, '2'], space: 'image' } },
      { anchor: { kind: 'part', view: 'drawing', target: 'part:A', label: 'A' } },
    ],
    ['an unknown view gives no anchor', { target: 'part:A', where: { view: 'side', label: 'A', locator: 'Side' } }, { anchor: null, locator: 'Side' }],
    ['a view without label gives no anchor', { target: 7, where: { view: 'card' } }, { target: null, anchor: null }],
  ])('%s', (_, comment, expected) => {
    expect(carried(comment)).toMatchObject(expected);
  });
});

describe('carriedLocator', () => {
  const t = translator.getFixedT('en');
  const base: CarriedComment = { id: 'c', text: 'T', target: null, anchor: null, locator: null };
  test.each<[string, Partial<CarriedComment>, string]>([
    ['an anchor', { target: 'part:A', anchor: { kind: 'part', view: 'flat', target: 'part:A', label: 'A' }, locator: 'stored' }, t('review.locator.part', { label: 'A' }) + ' · ' + t('review.locator.view.flat')],
    ['no target', { locator: 'stored' }, t('review.wholeJob')],
    ['the stored locator', { target: 'part:A', locator: 'stored' }, 'stored'],
    ['the target', { target: 'part:A' }, t('review.scope.part', { id: 'A' })],
  ])('%s', (_, fields, text) => {
    expect(carriedLocator({ ...base, ...fields }, t)).toBe(text);
  });
});
