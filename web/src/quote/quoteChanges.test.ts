import { describe, expect, test } from 'vitest';
import { fixtureDoc, quoteEngine } from '../../tests/quoteEngine';
import { defaultPricing, previewQuotation } from './engine';
import type { Doc, Item, Quote } from './records';
import {
  attributeQuotationChanges,
  compareQuotations,
  levelTextKey,
  printable,
  printedPair,
  sameValue,
  toQuotationSide,
  type QuotationSide,
} from './quoteChanges';

const defaults = defaultPricing(quoteEngine);

const priced = (doc: Doc): Quote => {
  const quote = previewQuotation(quoteEngine, doc, 'QT-1', '2025-03-01', 'zh-CN', false).quote;
  if (!quote) throw new Error('the fixture did not price');
  return quote;
};

const sideOf = (label: string, doc: Doc, id?: string, base?: string): QuotationSide => ({
  ...toQuotationSide(label, priced(doc), null),
  ...(id === undefined ? {} : { id, base_job_id: base ?? null }),
});

// The fixture's second item names a grade outside the price list; here it takes one from the list,
// so that both items are priced.
const cabinet = () => {
  const doc = fixtureDoc('cabinet.json');
  doc.draft.items![1]!.sheet_parts![0]!.material = 'SUS304';
  return doc;
};
const box = (name: string, spec: string, quantity = 10): Item => ({
  name,
  spec,
  quantity,
  sheet_parts: [{ name: 'shell', material: 'SUS304', thickness_mm: 1, length_mm: 300, width_mm: 200, qty: 1 }],
});
const boxes = (...items: Item[]): Doc => {
  const doc = cabinet();
  doc.draft.items = items;
  return doc;
};
const edited = (change: (doc: Doc) => void): Doc => {
  const doc = cabinet();
  change(doc);
  return doc;
};
const keys = (changes: ReturnType<typeof compareQuotations>) => changes.entries.map((entry) => entry.key);

describe('compareQuotations over priced fixtures', () => {
  test('two identical sides give no values, rows or entries', () => {
    const changes = compareQuotations(sideOf('R0', cabinet()), sideOf('R1', cabinet()), defaults);
    expect(changes.values.size).toBe(0);
    expect(changes.added.size).toBe(0);
    expect(changes.removed).toEqual([]);
    expect(changes.entries).toEqual([]);
    expect([...changes.itemMap]).toEqual([[0, 0], [1, 1]]);
  });

  test('renaming an item with a kept spec pairs the two and diffs the name by words', () => {
    const newer = edited((doc) => {
      doc.draft.items![0]!.name = '控制柜 改';
    });
    const changes = compareQuotations(sideOf('R0', cabinet()), sideOf('R1', newer), defaults);
    expect(changes.entries).toEqual([
      { key: 'draft.items.0', kind: 'item', item: 0, label: '控制柜 改', pathA: 'draft.items.0', pathB: 'draft.items.0' },
    ]);
    expect(changes.values.get('draft.items.0.name')).toEqual({
      before: '控制柜',
      after: '控制柜 改',
      words: [{ kind: 'same', text: '控制柜' }, { kind: 'added', text: ' 改' }],
    });
    expect(changes.added.size).toBe(0);
  });

  test('changing both name and spec makes one removed and one added item, never a pair by position', () => {
    const older = boxes(box('A', 'a1'), box('B', 'b1'));
    const newer = boxes(box('A', 'a1'), box('C', 'c1'));
    const changes = compareQuotations(sideOf('R0', older), sideOf('R1', newer), defaults);
    expect([...changes.itemMap]).toEqual([[0, 0]]);
    expect([...changes.added]).toEqual(['draft.items.1']);
    expect(changes.removed).toEqual([{ at: 'draft.items.0', path: 'draft.items.1', text: 'B · b1' }]);
    const items = changes.entries.filter((entry) => entry.kind === 'item');
    // The removed item stood after item 0 of the newer list, so it reads before the added item 1.
    expect(items).toEqual([
      { key: 'draft.items.removed.1', kind: 'item', label: 'B', pathA: 'draft.items.1' },
      { key: 'draft.items.1', kind: 'item', item: 1, label: 'C', pathB: 'draft.items.1' },
    ]);
  });

  test.each([
    ['between two kept items', [box('A', 'a'), box('B', 'b'), box('C', 'c')], [box('A', 'a'), box('C', 'c')], 1, 'draft.items.0'],
    ['when it stood first', [box('A', 'a'), box('B', 'b'), box('C', 'c')], [box('B', 'b'), box('C', 'c')], 0, 'draft.items'],
  ])('a removed item %s stands after the item before it', (_name, older, newer, removed, at) => {
    const changes = compareQuotations(sideOf('R0', boxes(...older)), sideOf('R1', boxes(...newer)), defaults);
    expect(changes.removed).toEqual([expect.objectContaining({ at, path: `draft.items.${removed}` })]);
    expect(changes.entries[0]).toMatchObject({ key: `draft.items.removed.${removed}`, pathA: `draft.items.${removed}` });
    // The totals fell with the removed item; their entry follows the items.
    expect(keys(changes)).toEqual([`draft.items.removed.${removed}`, 'totals']);
    expect(Number(changes.values.get('totals.incl_tax')!.after)).toBeLessThan(Number(changes.values.get('totals.incl_tax')!.before));
  });

  test('a quantity change marks the item, its priced line and the totals', () => {
    const newer = edited((doc) => {
      doc.draft.items![1]!.quantity = 20;
    });
    const changes = compareQuotations(sideOf('R0', cabinet()), sideOf('R1', newer), defaults);
    expect(keys(changes)).toEqual(['draft.items.1', 'totals']);
    expect(changes.values.get('draft.items.1.quantity')).toEqual({ before: '10', after: '20' });
    expect(changes.values.get('line.1.total_excl_tax')).toEqual({ before: '888', after: '1776' });
    expect(changes.values.has('line.1.price_excl_tax')).toBe(false);
    expect(changes.values.get('totals.item_count')).toBeUndefined();
    expect(changes.values.has('totals.words')).toBe(true);
  });

  test('an item added before the others keeps the pairing of the rest by identity', () => {
    const older = boxes(box('A', 'a'), box('B', 'b'));
    const newer = boxes(box('N', 'n'), box('A', 'a'), box('B', 'b'));
    const changes = compareQuotations(sideOf('R0', older), sideOf('R1', newer), defaults);
    expect([...changes.itemMap]).toEqual([[0, 1], [1, 2]]);
    expect(changes.aPaths.get('line.1.total_excl_tax')).toBeUndefined();
    expect(changes.entries.filter((entry) => entry.kind === 'item').map((entry) => entry.key)).toEqual(['draft.items.0']);
    expect(changes.values.get('totals.item_count')).toEqual({ before: '2', after: '3' });
  });

  test('a pricing key only the newer pricing has is compared with the default pricing', () => {
    const asDefault = edited((doc) => {
      doc.pricing.gross_margin = defaults.gross_margin;
    });
    expect(compareQuotations(sideOf('R0', cabinet()), sideOf('R1', asDefault), defaults).entries).toEqual([]);

    const raised = edited((doc) => {
      doc.pricing.gross_margin = (defaults.gross_margin as number) + 0.1;
    });
    const changes = compareQuotations(sideOf('R0', cabinet()), sideOf('R1', raised), defaults);
    expect(changes.values.get('pricing.gross_margin')!.before).toBe(String(defaults.gross_margin));
    expect(changes.entries.at(-1)).toEqual({
      key: 'pricing.gross_margin', kind: 'rate', label: 'pricing.gross_margin', pathA: 'pricing.gross_margin', pathB: 'pricing.gross_margin',
    });
    expect(keys(changes)).toContain('totals');
  });

  test('a changed material price is one entry for the whole library list', () => {
    const newer = edited((doc) => {
      doc.pricing.materials![0]!.price_per_kg = 19;
    });
    const changes = compareQuotations(sideOf('R0', cabinet()), sideOf('R1', newer), defaults);
    expect(changes.entries.filter((entry) => entry.key.startsWith('pricing.'))).toEqual([
      { key: 'pricing.materials', kind: 'field', label: 'pricing.materials', pathA: 'pricing.materials', pathB: 'pricing.materials' },
    ]);
    expect(changes.values.get('line.0.material_cost')).toBeDefined();
  });

  test.each([
    ['absent to normal is no change', undefined, 'normal', false],
    ['absent to complex', undefined, 'complex', true],
  ])('a process level: %s', (_name, before, after, changed) => {
    const level = (value: string | undefined) => (doc: Doc) => {
      const process = doc.draft.items![0]!.processes![2]!;
      if (value === undefined) delete process.level;
      else process.level = value as 'normal';
    };
    const changes = compareQuotations(sideOf('R0', edited(level(before))), sideOf('R1', edited(level(after))), defaults);
    expect(changes.values.has('draft.items.0.processes.2.level')).toBe(changed);
  });

  test('terms: the draft term wins over the pricing term; notes are one entry whichever list holds them', () => {
    const newer = edited((doc) => {
      doc.draft.terms = { lead_time: '收到预付款后 20 个工作日', notes: ['含运费'] };
    });
    const changes = compareQuotations(sideOf('R0', cabinet()), sideOf('R1', newer), defaults);
    expect(changes.values.get('draft.terms.lead_time')!.words).toBeDefined();
    const notes = changes.entries.find((entry) => entry.key === 'draft.terms.notes')!;
    expect(notes.pathB).toBe('draft.terms.notes');
    expect(notes.pathA).toBe('pricing.terms.notes');
    expect([...changes.added]).toContain('draft.terms.notes.0');
  });

  test('a requirement edited deep in its row is one entry for its list', () => {
    const newer = edited((doc) => {
      doc.draft.requirements![0]!.source = 'cabinet-v2.pdf';
    });
    const changes = compareQuotations(sideOf('R0', cabinet()), sideOf('R1', newer), defaults);
    expect(changes.entries).toEqual([
      { key: 'draft.requirements', kind: 'field', label: 'draft.requirements', pathA: 'draft.requirements', pathB: 'draft.requirements' },
    ]);
  });
});

describe('toQuotationSide', () => {
  test('saved data without its lines is priced again with the engine, and refused without one', () => {
    const saved = priced(cabinet());
    const { lines: _lines, totals: _totals, ...bare } = saved;
    const unpriced = bare as unknown as Quote;
    expect(() => toQuotationSide('R1', unpriced, null)).toThrow('quotation data saved without its lines is priced again, with the engine');
    const side = toQuotationSide('R1', unpriced, quoteEngine);
    expect(side.priced.totals).toEqual(saved.totals);
    expect(compareQuotations(side, toQuotationSide('R0', saved, null), defaults).entries).toEqual([]);
  });

  test('data that the engine cannot read fails plainly', () => {
    const broken = { draft: 'not a draft' } as unknown as Quote;
    expect(() => toQuotationSide('R1', broken, quoteEngine)).toThrow("the quotation data can't be priced");
  });
});

describe('attributeQuotationChanges', () => {
  // R1 → R2 → R3, each made from the one before it.
  const chainOf = (docs: Doc[]) =>
    docs.map((doc, k) => sideOf(`R${k + 1}`, doc, `v${k + 1}`, k === 0 ? undefined : `v${k}`));

  test('a field changed in R2 and again in R3, an item added in R2 and edited in R3, an item of R1 removed in R2', () => {
    const r1 = boxes(box('A', 'a'), box('B', 'b'));
    const r2 = boxes(box('A', 'a', 12), box('N', 'n'));
    r2.draft.project = 'v2';
    const r3 = boxes(box('A', 'a', 12), box('N', 'n', 30));
    r3.draft.project = 'v3';
    const chain = chainOf([r1, r2, r3]);
    const direct = compareQuotations(chain[0]!, chain[2]!, defaults);
    const made = new Map(attributeQuotationChanges(chain, direct, defaults).entries.map((entry) => [entry.key, entry.madeBy]));
    expect(made.get('draft.project')).toBe('R3');
    expect(made.get('draft.items.0')).toBe('R2');
    expect(made.get('draft.items.1')).toBe('R3');
    expect(made.get('draft.items.removed.1')).toBe('R2');
    expect(made.get('totals')).toBe('R3');
  });

  test('going up the chain, the version left behind made the step', () => {
    // R2 and R3 both made from R1; comparing R2 with R3 runs R2 → R1 → R3.
    const r1 = cabinet();
    const r2 = edited((doc) => {
      doc.draft.summary = 'two';
    });
    const r3 = edited((doc) => {
      doc.draft.project = 'three';
    });
    const chain = [sideOf('R2', r2, 'v2', 'v1'), sideOf('R1', r1, 'v1'), sideOf('R3', r3, 'v3', 'v1')];
    const direct = compareQuotations(chain[0]!, chain[2]!, defaults);
    const made = new Map(attributeQuotationChanges(chain, direct, defaults).entries.map((entry) => [entry.key, entry.madeBy]));
    expect(made).toEqual(new Map([['draft.project', 'R3'], ['draft.summary', 'R2']]));
  });
});

describe('printedPair', () => {
  const change = (before: string, after: string) => ({ before, after });
  test.each([
    ['printed texts that differ stay as printed', change('0.1', '0.15'), '10%', '15%', false, ['10%', '15%']],
    ['alike printed numbers gain decimals', change('1', '1.004'), '1.00', '1.00', false, ['1.000', '1.004']],
    ['grouping and percent carry over', change('0.12341', '0.12342'), '12.3%', '12.3%', false, ['12.341%', '12.342%']],
    ['forced percent', change('0.5', '0.5000001'), '50', '50', true, ['50.00000%', '50.00001%']],
    ['grouped thousands', change('1234.5', '1234.51'), '1,234.5', '1,234.5', false, ['1,234.50', '1,234.51']],
    ['one printed side keeps its text', change('2', '2.5'), '2.0', undefined, false, ['2.0', '2.5']],
    ['texts that are not numbers', change('a', 'b'), 'x', 'x', false, ['x', 'x']],
    ['no printed texts at all', change('1', '2'), undefined, undefined, false, ['1', '2']],
    ['printed text that is no number format', change('1', '2'), '一', undefined, false, ['一', '2']],
  ])('%s', (_name, value, before, after, percent, expected) => {
    expect(printedPair(value, before, after, percent)).toEqual(expected);
  });
});

test.each([
  ['draft.items.0.processes.1.level', 'complex', 'quoteEditor.levels.complex'],
  ['draft.items.0.processes.1.level', '', 'quoteEditor.levels.normal'],
  ['draft.items.0.sheet_parts.1.bend_level', 'simple', 'quoteEditor.levels.simple'],
  ['draft.items.0.confidence', 'low', 'quoteEditor.confidence.low'],
  ['draft.items.0.risks.0.level', 'medium', 'quoteEditor.confidence.medium'],
  ['draft.items.0.risks.0.level', 'odd', undefined],
  ['draft.items.0.name', 'high', undefined],
])('levelTextKey(%s, %j)', (path, value, key) => {
  expect(levelTextKey(path, value)).toBe(key);
});

describe('values of any shape', () => {
  test.each([
    [undefined, ''],
    [null, ''],
    ['text', 'text'],
    [1.5, '1.5'],
    [false, 'false'],
    [['a', 2, true], 'a, 2, true'],
    [[{ a: 1 }], '[{"a":1}]'],
    [{ b: [1] }, '{"b":[1]}'],
  ])('%j prints as %j', (value, text) => {
    expect(printable(value)).toBe(text);
  });

  test.each([
    [undefined, '', true],
    [null, false, true],
    [[], undefined, true],
    [0, undefined, false],
    [1, 1 + 1e-10, true],
    [1000, 1000.0000005, true],
    [1000, 1000.000002, false],
    [0.1 + 0.2, 0.3, true],
    [[1, 2], [1, 2], true],
    [[1, 2], [1, 2, 3], false],
    [{ a: 1, b: null }, { a: 1 }, true],
    [{ a: 1 }, { a: 2 }, false],
    ['1', 1, false],
  ])('sameValue(%j, %j) is %s', (a, b, same) => {
    expect(sameValue(a, b)).toBe(same);
  });

  test('a draft of odd types is compared through its JSON, never fails', () => {
    const side = (draft: Record<string, unknown>): QuotationSide => ({
      label: 'R',
      doc: { draft, pricing: {} },
      priced: { lines: [], totals: {}, purchase: {} } as unknown as Quote,
    });
    const changes = compareQuotations(
      side({ project: { odd: [1, { x: 2 }] }, summary: 5, extra: 'a' }),
      side({ project: 'plain', summary: [1, 2], extra: 'b', zz: true }),
      defaults,
    );
    expect(changes.values.get('draft.project')).toEqual({ before: '{"odd":[1,{"x":2}]}', after: 'plain' });
    expect(changes.values.get('draft.summary')).toEqual({ before: '5', after: '1, 2' });
    // Keys outside the known order follow it, sorted.
    expect(changes.entries.map((entry) => entry.key)).toEqual(['draft.project', 'draft.summary', 'draft.extra', 'draft.zz']);
    expect(changes.values.get('draft.extra')!.words).toEqual([{ kind: 'removed', text: 'a' }, { kind: 'added', text: 'b' }]);
  });

  test('a quotation with nothing priced has a margin of 0 on both sides, not a change', () => {
    const side = (incl: number): QuotationSide => ({
      label: 'R',
      doc: { draft: {}, pricing: {} },
      priced: { lines: [], totals: { excl_tax: 0, gross_profit: 0, incl_tax: incl }, purchase: {} } as unknown as Quote,
    });
    expect(compareQuotations(side(0), side(0), defaults).values.size).toBe(0);
    const changes = compareQuotations(side(0), side(1), defaults);
    expect([...changes.values.keys()]).toEqual(['totals.incl_tax', 'totals.words']);
    expect(changes.entries).toEqual([{ key: 'totals', kind: 'total', label: 'totals' }]);
  });
});
