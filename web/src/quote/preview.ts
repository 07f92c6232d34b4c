// The editor's one-entry cache in front of the interactive preview: re-rendering the same document
// object never prices it again; every edit makes a new object and so prices anew. A preview may ask
// for one document only (the shown sheet first); asking later for the other renders that one alone
// and completes the entry.
import { plainReading, type DocReading } from './docReading';
import { previewQuotation, type PreviewDocuments, type QuoteEngine } from './engine';
import type { Doc, PreviewResult } from './records';

export type CachedPreview = (
  engine: QuoteEngine,
  doc: Doc,
  number: string,
  date: string,
  locale: string,
  documents?: PreviewDocuments,
) => PreviewResult;

interface Entry {
  key: string;
  doc: Doc;
  result: PreviewResult;
  client: boolean;
  internal: boolean;
}

/** A new cache, one per editor, reading documents with `reading`. The answer holds at least the documents asked for. */
export function cachedPreview(reading: DocReading = plainReading): CachedPreview {
  let last: Entry | null = null;
  return (engine, doc, number, date, locale, documents = 'both') => {
    const key = `${number}\n${date}\n${locale}`;
    const client = documents !== 'internal';
    const internal = documents !== 'client';
    if (last && last.key === key && last.doc === doc) {
      const needClient = client && !last.client;
      const needInternal = internal && !last.internal;
      if (!needClient && !needInternal) return last.result;
      if (!(needClient && needInternal)) {
        // The same document priced again gives the same answer: only the missing document is taken.
        const missing = previewQuotation(engine, doc, number, date, locale, true, needClient ? 'client' : 'internal', reading);
        const result = needClient
          ? { ...last.result, client_html: missing.client_html }
          : { ...last.result, internal_html: missing.internal_html };
        last = { ...last, result, client: true, internal: true };
        return result;
      }
    }
    const result = previewQuotation(engine, doc, number, date, locale, true, documents, reading);
    last = { key, doc, result, client, internal };
    return result;
  };
}
