// The editor's one-entry cache in front of the interactive preview: re-rendering the same document
// object never prices it again; every edit makes a new object and so prices anew.
import { previewQuotation, type QuoteEngine } from './engine';
import type { Doc, PreviewResult } from './records';

export type CachedPreview = (
  engine: QuoteEngine,
  doc: Doc,
  number: string,
  date: string,
  locale: string,
) => PreviewResult;

/** A new cache, one per editor. */
export function cachedPreview(): CachedPreview {
  let last: { key: string; doc: Doc; result: PreviewResult } | null = null;
  return (engine, doc, number, date, locale) => {
    const key = `${number}\n${date}\n${locale}`;
    if (last && last.key === key && last.doc === doc) return last.result;
    const result = previewQuotation(engine, doc, number, date, locale, true);
    last = { key, doc, result };
    return result;
  };
}
