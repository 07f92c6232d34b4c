import { describe, expect, test } from 'vitest';
import { STRINGS_EN } from '../i18n/strings/en';
import { STRINGS_ZH_CN } from '../i18n/strings/zh-CN';
import {
  CONSTRUCT_CODES,
  constructLabel,
  isChineseLocale,
  isKnownConstruct,
  levelLabel,
  PACK_LEVELS,
  PACK_STATUSES,
  PARTIAL_REASONS,
  partialReasonLabel,
  statusLabel,
} from './packVocabulary';

type Tree = { [key: string]: string | Tree };

/** A translation over one table that answers a missing key with a mark the test can see. */
const translateIn = (table: Tree) => (key: string) => {
  const text = key.split('.').reduce<string | Tree | undefined>((node, segment) => (typeof node === 'object' ? node[segment] : undefined), table);
  return typeof text === 'string' ? text : `missing:${key}`;
};
const zh = translateIn(STRINGS_ZH_CN);
const en = translateIn(STRINGS_EN);

describe('pack labels', () => {
  test('every known value has its text in both tables', () => {
    for (const t of [zh, en]) {
      const texts = [
        ...PACK_STATUSES.map((s) => statusLabel(t, s)),
        ...PACK_LEVELS.map((l) => levelLabel(t, l)),
        ...PARTIAL_REASONS.map((r) => partialReasonLabel(t, r)),
        ...CONSTRUCT_CODES.map((c) => constructLabel(t, c)),
        partialReasonLabel(t, 'other'),
        t('pack.informational'),
      ];
      expect(texts.filter((text) => text === null || text.startsWith('missing:'))).toEqual([]);
    }
  });

  test.each([
    ['a known status', statusLabel(en, 'warning'), 'Check'],
    ['an unknown status is shown raw', statusLabel(en, 'bought'), 'bought'],
    ['a known level', levelLabel(zh, 'customer'), '待客户确认'],
    ['an unknown level is shown raw', levelLabel(zh, 'review'), 'review'],
    ['an unknown partial reason reads as the general one', partialReasonLabel(en, 'crashed'), 'The run ended early'],
    ['a partial reason that is no text too', partialReasonLabel(en, 7), 'The run ended early'],
    ['a known construct', constructLabel(en, 'rib'), 'rib or bead'],
  ])('%s', (_, shown, expected) => {
    expect(shown).toBe(expected);
  });

  test('an unknown construct has no text, and prototype names are not codes', () => {
    expect(constructLabel(en, 'weld_seam')).toBeNull();
    expect(['constructor', 'toString', '__proto__'].some(isKnownConstruct)).toBe(false);
    expect(statusLabel(en, 'constructor')).toBe('constructor');
  });
});

test.each([
  ['zh-CN', true],
  ['ZH', true],
  ['zh_Hant', true],
  ['en', false],
  ['', false],
  ['cn-zh', false],
])('isChineseLocale(%j) is %s', (locale, chinese) => {
  expect(isChineseLocale(locale)).toBe(chinese);
});
