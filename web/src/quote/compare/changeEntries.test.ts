// The change list of a quotation compare over quotations the real engine priced: titles, tags,
// the version that made a change, and lines in the documents' own words.
import { describe, expect, test } from 'vitest';
import { fixtureDoc, quoteEngine } from '../../../tests/quoteEngine';
import { translator } from '../../i18n/translator';
import { defaultPricing, previewQuotation } from '../engine';
import { compareQuotations, toQuotationSide } from '../quoteChanges';
import type { Doc } from '../records';
import { changeCount, changeEntries, type EntrySides } from './changeEntries';

function side(label: string, edit: (doc: Doc) => void = () => undefined) {
  const doc = fixtureDoc('cabinet.json');
  Object.assign(doc.draft.items![1]!.sheet_parts![0]!, { price_per_kg: 5, density: 7.85 });
  edit(doc);
  return toQuotationSide(label, previewQuotation(quoteEngine, doc, 'QT-1', '2025-03-01', 'en', false).quote!, null);
}

const t = translator.getFixedT('en');
const texts = {
  t: (key: string, options?: Record<string, unknown>) => t(key, options),
  translate: (keys: readonly string[], fallback: string) => {
    const found = keys.find((key) => translator.exists(key, { lng: 'en' }));
    return found ? t(found) : fallback;
  },
};

function entriesOf(edit: (doc: Doc) => void, extra: Partial<EntrySides> = {}) {
  const a = side('R0 original');
  const b = side('R1 edited', edit);
  const forward = compareQuotations(a, b, defaultPricing(quoteEngine));
  return changeEntries({ a, b, forward, named: false, printedA: () => undefined, printedB: () => undefined, percent: () => false, ...extra }, texts);
}

describe('the change list', () => {
  test('an item changed, one added and one removed, and the totals', () => {
    const entries = entriesOf((doc) => {
      doc.draft.items![0]!.confidence = 'low';
      const box = doc.draft.items!.pop()!;
      doc.draft.items!.push({ ...box, name: 'Lid', drawing_no: 'LID-1' });
    });
    const titles = entries.map((entry) => [entry.title, entry.tag ?? null]);
    expect(titles).toContainEqual(['Item 1 · 控制柜', null]);
    expect(titles).toContainEqual(['Item 2 · Lid', 'added']);
    expect(titles).toContainEqual(['Box', 'removed']);
    expect(titles).toContainEqual(['Totals', null]);
    const item = entries.find((entry) => entry.title === 'Item 1 · 控制柜')!;
    expect(item.lines).toContainEqual({ kind: 'value', label: 'Confidence', before: 'High', after: 'Low', words: undefined });
    expect(entries.every((entry) => entry.madeBy === undefined)).toBe(true);
  });

  test('the count is what the list tells: each line, the changes behind "n more", a removed item as one', () => {
    const entries = entriesOf((doc) => {
      doc.draft.items![0]!.confidence = 'low';
      doc.draft.items!.pop();
    });
    // Three entries: the item's confidence, the removed box, and the totals, whose figures all
    // changed with it: the total including VAT and "12 more".
    expect(entries.map((entry) => [entry.title, entry.lines.map((line) => (line.kind === 'more' ? line.count : line.kind))])).toEqual([
      ['Item 1 · 控制柜', ['value']],
      ['Box', []],
      ['Totals', ['value', 12]],
    ]);
    expect(changeCount(entries)).toBe(1 + 1 + 13);
  });

  test('a value printed as an image is listed as changed, without its address', () => {
    const before = 'data:image/png;base64,AAAA';
    const after = 'DATA:IMAGE/png;base64,BBBB';
    const entries = entriesOf((doc) => void (doc.draft.project = 'Control box'), { printedA: () => before, printedB: () => after });
    expect(entries.find((entry) => entry.title === 'Project')!.lines).toEqual([{ kind: 'changed', label: 'Project' }]);
  });

  test('the lines use the texts the documents print, with the decimals that tell them apart', () => {
    const printed = new Map([['pricing.labor_rate', '60.00']]);
    const entries = entriesOf((doc) => void (doc.pricing = { ...(doc.pricing ?? {}), labor_rate: 60.004 }), {
      printedA: (path) => printed.get(path),
      printedB: (path) => printed.get(path),
    });
    const rate = entries.find((entry) => entry.lines.some((line) => line.kind === 'value' && line.label === 'Labour rate'));
    expect(rate?.lines[0]).toMatchObject({ before: '60.000', after: '60.004' });
  });
});
