import { describe, expect, test } from 'vitest';
import { fixtureDoc, quoteEngine } from '../../tests/quoteEngine';
import { customMaterials, docFromQuote, setPartMaterial } from './documents';
import { previewQuotation } from './engine';
import { DocHistory } from './history';
import type { Doc, Item, Quote, SheetPart } from './records';

const savedQuote = (doc: Doc): Quote => previewQuotation(quoteEngine, doc, 'QT-1', '2025-03-01', 'zh-CN', false).quote!;

describe('docFromQuote', () => {
  test('gives back the draft and pricing without the process lines the engine added', () => {
    const doc = fixtureDoc('workbook.json');
    const quote = savedQuote(doc);
    expect(quote.draft.items![0]!.processes!.some((line) => line.computed)).toBe(true);

    const edited = docFromQuote(quote);
    expect(edited.pricing).toEqual(quote.pricing);
    expect(edited.pricing).not.toBe(quote.pricing);
    expect(edited.draft.items!.flatMap((item) => item.processes ?? []).some((line) => line.computed)).toBe(false);
    // Priced again, it is the same quotation.
    expect(savedQuote(edited).totals).toEqual(quote.totals);
  });

  test('a data file written before the pricing was stored gets one from its rates, supplier and terms', () => {
    const { pricing: _dropped, ...quote } = savedQuote(fixtureDoc('workbook.json'));
    const edited = docFromQuote(quote as Quote);
    expect(edited.pricing).toEqual({ validity_days: 30, ...quote.rates, supplier: quote.supplier, terms: quote.terms });
    expect(edited.pricing.supplier).not.toBe(quote.supplier);
  });
});

describe('materials of sheet parts', () => {
  const items: Item[] = [
    { sheet_parts: [{ material: 'SUS304', price_per_kg: 99 }, { material: 'Ti', price_per_kg: 120 }, { material: '' }] },
    { sheet_parts: [{ material: 'Ti', density: 4.5 }, { material: 'Cu', density: 8.9, price_per_kg: null }, { material: 'Zn' }] },
  ];

  test('customMaterials keeps the first part of each grade outside the library that has figures', () => {
    expect(Object.fromEntries(customMaterials(items, ['SUS304']))).toEqual({ Ti: { price_per_kg: 120 }, Cu: { density: 8.9 } });
  });

  test('setPartMaterial brings a custom grade\'s figures and drops them for a library grade', () => {
    const custom = customMaterials(items, ['SUS304']);
    const part: SheetPart = { name: 'x', material: 'Q235', price_per_kg: 5, density: 7.85 };
    setPartMaterial(part, 'Ti', custom);
    expect(part).toEqual({ name: 'x', material: 'Ti', price_per_kg: 120 });
    setPartMaterial(part, 'SUS304', custom);
    expect(part).toEqual({ name: 'x', material: 'SUS304' });
  });
});

describe('DocHistory', () => {
  const doc = (n: number): Doc => ({ draft: { project: String(n) }, pricing: {} });

  test('after 150 pushes keeps the last 100 documents and cannot undo past the oldest', () => {
    const history = new DocHistory(doc(0));
    for (let n = 1; n <= 150; n += 1) history.push(doc(n));
    expect(history.docs).toHaveLength(100);
    expect(history.current.draft.project).toBe('150');
    let oldest: Doc | null = null;
    for (let step = 0; step < 99; step += 1) oldest = history.undo();
    expect(oldest?.draft.project).toBe('51');
    expect(history.canUndo).toBe(false);
    expect(history.undo()).toBeNull();
    expect(history.current.draft.project).toBe('51');
  });

  test('a push after undo drops the redo tail', () => {
    const first = doc(0);
    const history = new DocHistory(first, 3);
    history.push(doc(1));
    history.push(doc(2));
    expect(history.undo()?.draft.project).toBe('1');
    expect(history.canRedo).toBe(true);
    history.push(doc(3));
    expect([history.canRedo, history.redo()]).toEqual([false, null]);
    expect(history.docs.map((d) => d.draft.project)).toEqual(['0', '1', '3']);
    expect(history.undo()?.draft.project).toBe('1');
    expect(history.undo()).toBe(first);
  });
});
