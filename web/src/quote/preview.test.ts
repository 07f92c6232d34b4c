import { expect, test, vi } from 'vitest';
import { fixtureDoc, quoteEngine } from '../../tests/quoteEngine';
import { previewQuotation, type QuoteEngine } from './engine';
import { cachedPreview } from './preview';

test('one entry, served only for the same document object and the same number, date and locale', () => {
  const engine: QuoteEngine = { ...quoteEngine, preview_result: vi.fn(quoteEngine.preview_result) };
  const preview = cachedPreview();
  const doc = fixtureDoc('cabinet.json');

  const first = preview(engine, doc, 'QT-1', '2025-03-01', 'zh-CN');
  expect(first).toEqual(previewQuotation(quoteEngine, doc, 'QT-1', '2025-03-01', 'zh-CN', true));
  expect(preview(engine, doc, 'QT-1', '2025-03-01', 'zh-CN')).toBe(first);
  expect(engine.preview_result).toHaveBeenCalledTimes(1);
  expect(vi.mocked(engine.preview_result).mock.calls[0]!.slice(1)).toEqual(['QT-1', '2025-03-01', 'zh-CN', true, 'both']);

  // An equal copy is another document; each other key prices again and replaces the entry.
  const copy = structuredClone(doc);
  expect(preview(engine, copy, 'QT-1', '2025-03-01', 'zh-CN')).not.toBe(first);
  expect(preview(engine, copy, 'QT-1', '2025-03-01', 'en').quote!.locale).toBe('en');
  expect(preview(engine, copy, 'QT-1', '2025-03-02', 'en').quote!.date).toBe('2025-03-02');
  expect(preview(engine, copy, 'QT-2', '2025-03-02', 'en').quote!.number).toBe('QT-2');
  expect(preview(engine, copy, 'QT-2', '2025-03-02', 'en')).toBe(preview(engine, copy, 'QT-2', '2025-03-02', 'en'));
  expect(preview(engine, doc, 'QT-1', '2025-03-01', 'zh-CN')).not.toBe(first);
  expect(engine.preview_result).toHaveBeenCalledTimes(6);
  // A key that only joins differently is another key.
  expect(preview(engine, doc, 'QT-1\n2025-03-01', '', 'zh-CN').quote).toBeNull();
});

test('the shown sheet first: one document alone, then the other rendered alone and the entry completed', () => {
  const engine: QuoteEngine = { ...quoteEngine, preview_result: vi.fn(quoteEngine.preview_result) };
  const preview = cachedPreview();
  const doc = fixtureDoc('cabinet.json');
  const whole = previewQuotation(quoteEngine, doc, 'QT-1', '2025-03-01', 'zh-CN', true);

  const shown = preview(engine, doc, 'QT-1', '2025-03-01', 'zh-CN', 'client');
  expect(shown).toEqual({ ...whole, internal_html: null });
  expect(preview(engine, doc, 'QT-1', '2025-03-01', 'zh-CN', 'client')).toBe(shown);
  const both = preview(engine, doc, 'QT-1', '2025-03-01', 'zh-CN', 'internal');
  expect(both).toEqual(whole);
  expect(preview(engine, doc, 'QT-1', '2025-03-01', 'zh-CN')).toBe(both);
  expect(vi.mocked(engine.preview_result).mock.calls.map((call) => call[5])).toEqual(['client', 'internal']);

  // Another document starts again from what it asks for.
  const edited = structuredClone(doc);
  edited.draft.items![0]!.quantity = 3;
  expect(preview(engine, edited, 'QT-1', '2025-03-01', 'zh-CN', 'internal').client_html).toBeNull();
  expect(preview(engine, edited, 'QT-1', '2025-03-01', 'zh-CN').client_html).toEqual(
    previewQuotation(quoteEngine, edited, 'QT-1', '2025-03-01', 'zh-CN', true).client_html,
  );
});
