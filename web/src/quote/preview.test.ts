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
  expect(vi.mocked(engine.preview_result).mock.calls[0]!.slice(1)).toEqual(['QT-1', '2025-03-01', 'zh-CN', true]);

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
