import { describe, expect, test } from 'vitest';
import { STRINGS_EN } from '../i18n/strings/en';
import { RATE_SCOPES } from './fields';
import { changeLines, changePathLabel, describeChangePath, type LabelTranslate } from './quoteChangeLines';
import type { QuotationChangeEntry, QuotationChanges, ValueChange } from './quoteChanges';
import type { Doc } from './records';

const v = (before: string, after: string): ValueChange => ({ before, after });

const changesOf = (values: [string, ValueChange][], added: string[] = [], removed: [string, string][] = []): QuotationChanges => ({
  values: new Map(values),
  aPaths: new Map(),
  added: new Set(added),
  removed: removed.map(([path, text]) => ({ at: path, path, text })),
  itemMap: new Map(),
  entries: [],
});

describe('changeLines', () => {
  const item: QuotationChangeEntry = { key: 'draft.items.1', kind: 'item', item: 1, label: 'Box', pathA: 'draft.items.2', pathB: 'draft.items.1' };

  test('an item: its own values, its rows, then its unit price and amount, cut at five lines', () => {
    const changes = changesOf(
      [
        ['line.1.total_incl_tax', v('10', '20')],
        ['draft.items.1.quantity', v('1', '2')],
        ['draft.items.10.quantity', v('3', '4')],
        ['line.1.price_excl_tax', v('5', '6')],
        ['draft.items.1', v('x', 'y')],
      ],
      ['draft.items.1.sheet_parts.0', 'draft.items.10.sheet_parts.0'],
      [['draft.items.2.risks.0', 'rust'], ['draft.items.1.risks.0', 'not this one']],
    );
    expect(changeLines(item, changes)).toEqual([
      { value: true, key: 'draft.items.1.quantity', change: v('1', '2') },
      { value: true, key: 'draft.items.1', change: v('x', 'y') },
      { added: true, path: 'draft.items.1.sheet_parts.0' },
      { removed: true, row: { at: 'draft.items.2.risks.0', path: 'draft.items.2.risks.0', text: 'rust' } },
      { more: true, count: 2 },
    ]);
    expect(changeLines(item, changes, 10).slice(4)).toEqual([
      { value: true, key: 'line.1.price_excl_tax', change: v('5', '6') },
      { value: true, key: 'line.1.total_incl_tax', change: v('10', '20') },
    ]);
  });

  test.each([
    [5, 5, 5],
    [6, 5, 4],
    [3, 2, 1],
    [1, 1, 1],
  ])('%i lines, at most %i: %i kept, the rest counted', (n, max, kept) => {
    const values: [string, ValueChange][] = Array.from({ length: n }, (_, k) => [`draft.summary.${k}`, v('a', 'b')]);
    const entry: QuotationChangeEntry = { key: 'draft.summary', kind: 'field', label: '', pathA: 'draft.summary', pathB: 'draft.summary' };
    const lines = changeLines(entry, changesOf(values), max);
    expect(lines.filter((line) => 'value' in line)).toHaveLength(kept);
    expect(lines.find((line) => 'more' in line)).toEqual(n > kept ? { more: true, count: n - kept } : undefined);
  });

  test('added and removed items have no lines', () => {
    const changes = changesOf([['draft.items.1.name', v('', 'Box')]]);
    expect(changeLines({ ...item, pathA: undefined }, changes)).toEqual([]);
    expect(changeLines({ key: 'draft.items.removed.2', kind: 'item', label: 'Box', pathA: 'draft.items.2' }, changes)).toEqual([]);
  });

  test('a rate shows its own value; the totals show the inclusive total and count the rest of the totals and purchasing', () => {
    const changes = changesOf(
      [
        ['pricing.vat_rate', v('0.13', '0.09')],
        ['totals.excl_tax', v('1', '2')],
        ['totals.incl_tax', v('3', '4')],
        ['purchase.stock.0.cost', v('5', '6')],
        ['line.0.total_incl_tax', v('3', '4')],
      ],
      ['purchase.parts.1'],
      [['purchase.outsourced.0', 'Paint'], ['draft.questions.0', 'q']],
    );
    expect(changeLines({ key: 'pricing.vat_rate', kind: 'rate', label: '' }, changes)).toEqual([
      { value: true, key: 'pricing.vat_rate', change: v('0.13', '0.09') },
    ]);
    expect(changeLines({ key: 'totals', kind: 'total', label: '' }, changes)).toEqual([
      { value: true, key: 'totals.incl_tax', change: v('3', '4') },
      { more: true, count: 4 },
    ]);
  });
});

describe('describeChangePath and changePathLabel', () => {
  const doc: Doc = {
    draft: {
      items: [{ name: 'Cabinet', sheet_parts: [{ name: '  ', material: 'SUS304' }, {}], risks: [{ note: 'rust', level: 'high' }] }],
      requirements: [{ topic: '表面' }],
      assumptions: ['no paint'],
    },
    pricing: { processes: [{ name: 'Bend', levels: { simple: 1, normal: 2, complex: 3 } }], materials: [{ grade: 'SUS304', density: 7.93, price_per_kg: 17 }] },
  };
  const isRate = (key: string) => Object.prototype.hasOwnProperty.call(RATE_SCOPES, key);
  const table: Record<string, string> = {
    'compare.derived.total_incl_tax': 'Amount incl. VAT',
    'compare.supplier': 'Company',
    'compare.field.phone': 'Phone',
    'compare.field.thickness_mm': 'Thickness',
    'compare.field.material': 'Material',
    'compare.field.risk_level': 'Risk level',
    'compare.field.levels': 'Levels',
    'compare.field.price_per_kg': 'Price per kg',
    'compare.list.requirements': 'Requirements',
    'compare.list.notes': 'Notes (terms)',
    'compare.list.sheet_parts': 'Sheet parts',
    'compare.list.risks': 'Risks',
    'compare.library.materials': 'Material library',
    'quoteEditor.factor.vat_rate': 'VAT',
    'quoteEditor.factor.processes': 'Process library',
    'quoteEditor.levels.simple': 'Simple',
    'quoteEditor.terms.payment': 'Payment',
    'org.suggestionField.price_per_kg': 'Unit price',
  };
  const translate: LabelTranslate = (keys, fallback) => {
    for (const key of keys) if (table[key] !== undefined) return table[key]!;
    return fallback;
  };

  test.each([
    ['line.0.total_incl_tax', 'Amount incl. VAT'],
    ['purchase.stock.0.sheets', 'sheets'],
    ['pricing.vat_rate', 'VAT'],
    ['pricing.supplier.phone', 'Company · Phone'],
    ['pricing.terms.notes.2', 'Notes (terms)'],
    ['pricing.materials.0.price_per_kg', 'Material library SUS304 · Unit price'],
    ['pricing.processes.0.levels.simple', 'Process library Bend · Levels · Simple'],
    ['pricing.cutting', 'cutting'],
    ['draft.items.0.sheet_parts.0.thickness_mm', 'Sheet parts SUS304 · Thickness'],
    ['draft.items.0.sheet_parts.1.material', 'Sheet parts 2 · Material'],
    ['draft.items.0.risks.0.level', 'Risks rust · Risk level'],
    ['draft.items.0.quantity', 'quantity'],
    ['draft.terms.notes.0', 'Notes (terms)'],
    ['draft.terms.payment', 'Payment'],
    ['draft.customer.phone', 'phone'],
    ['draft.requirements.0.detail', 'Requirements 表面 · detail'],
    ['draft.assumptions.0', 'assumptions no paint'],
    ['draft.project', 'project'],
  ])('%s reads "%s"', (path, label) => {
    expect(changePathLabel(describeChangePath(path, doc, isRate), translate)).toBe(label);
  });

  test('the quoted labels are in the English table', () => {
    const compare = STRINGS_EN.compare as Record<string, unknown>;
    expect((compare.derived as Record<string, string>).total_incl_tax).toBe('Amount incl. VAT');
    expect((compare.field as Record<string, string>).price_excl_tax).toBe('Price set by hand');
    expect((compare.library as Record<string, string>).utc_offset_hours).toBe('Time zone');
    expect(compare.supplier).toBe('Company');
  });
});
