import { describe, expect, test } from 'vitest';
import { parsePack, type PackDocument, type PackPart } from './packDocument';
import { reviewCounts, splitPackNotes } from './packNotes';
import { packText, samplePack } from '../../tests/packFixture';

function packWith(locale: string, notes: Record<string, unknown>[]): PackDocument {
  const pack = samplePack();
  Object.assign(pack, { locale, notes });
  return parsePack(packText(pack))!;
}

const note = (text: string, level = 'shop') => ({ text, level });

describe('splitPackNotes', () => {
  test('the longest matching id takes the note, with its prefix cut off', () => {
    const pack = packWith('en', [note('P-1: a'), note('P-10: b'), note('general remark')]);
    const { byPart, general } = splitPackNotes(pack);
    expect(byPart.get('P-1')).toEqual([note('a')]);
    expect(byPart.get('P-10')).toEqual([note('b')]);
    expect(general).toEqual([note('general remark')]);
    expect(pack.notes[0]!.text).toBe('P-1: a');
  });

  test.each([
    ['zh-CN', 'P-1: a', false],
    ['zh-CN', 'P-1：a', true],
    ['ZH-tw', 'P-1：a', true],
    ['en', 'P-1：a', false],
    ['en', 'P-1:a', false],
    ['en', 'P-1 : a', false],
    ['en', 'p-1: a', false],
  ])('in a %s pack, %s belongs to P-1: %s', (locale, text, onPart) => {
    const { byPart, general } = splitPackNotes(packWith(locale, [note(text)]));
    expect(byPart.has('P-1')).toBe(onPart);
    expect(general.length).toBe(onPart ? 0 : 1);
  });

  test('notes keep their order and their other fields', () => {
    const pack = packWith('en', [note('P-1: first', 'customer'), { ...note('P-1: second'), face: 'F3' }]);
    expect(splitPackNotes(pack).byPart.get('P-1')).toEqual([note('first', 'customer'), { text: 'second', level: 'shop', face: 'F3' }]);
  });
});

describe('reviewCounts', () => {
  const part = (status: string, findings: [string, string][]) =>
    ({ ...samplePack().parts[0], status, findings: findings.map(([level, code]) => ({ level, code, zh: '', en: '' })) }) as PackPart;

  test.each<[string, PackPart, { text: string; level: string }[], { customer: number; shop: number }]>([
    ['status ok counts nothing', part('ok', [['customer', 'a'], ['customer', 'b'], ['customer', 'c']]), [note('x', 'customer')], { customer: 0, shop: 0 }],
    ['customer findings and notes add up', part('warning', [['customer', 'a'], ['shop', 'b']]), [note('x', 'customer'), note('y', 'shop')], { customer: 2, shop: 1 }],
    ['informational shop findings do not count', part('warning', [['shop', 'step_failed'], ['shop', 'mass_density_1'], ['shop', 'bend']]), [], { customer: 0, shop: 1 }],
    ['auto and unknown levels count nowhere', part('manual', [['auto', 'a'], ['later', 'b']]), [note('z', 'auto')], { customer: 0, shop: 0 }],
  ])('%s', (_, p, notes, counts) => {
    expect(reviewCounts(p, notes)).toEqual(counts);
  });
});
