// The largest quotation the page prices. The engine runs on the page's thread, and its time grows
// with the rows of the document (items and every list in them, notes, price list entries), some of
// them faster than linearly; past this many rows a preview takes more than about a second on the
// machines the program runs on, and the page would stop answering while it prices. Such a
// quotation is refused with its size and the limit, as an issue in both languages.
import { translator } from '../i18n/translator';
import type { Doc, PreviewIssue, PreviewResult } from './records';

export const MAX_QUOTATION_ROWS = 10_000;

/** The elements of every list in the document, at any depth. */
export function quotationRows(doc: unknown): number {
  let rows = 0;
  const pending: unknown[] = [doc];
  while (pending.length > 0) {
    const value = pending.pop();
    if (value === null || typeof value !== 'object') continue;
    const members = Array.isArray(value) ? value : Object.values(value);
    if (Array.isArray(value)) rows += value.length;
    for (const member of members) if (member !== null && typeof member === 'object') pending.push(member);
  }
  return rows;
}

function tooLargeIssue(rows: number): PreviewIssue {
  const text = (language: 'zh-CN' | 'en') =>
    translator.t('quoteEditor.tooLarge', {
      lng: language,
      rows: new Intl.NumberFormat(language).format(rows),
      limit: new Intl.NumberFormat(language).format(MAX_QUOTATION_ROWS),
    });
  return { 'zh-CN': text('zh-CN'), en: text('en'), item: null, path: null };
}

/** The refusal of a document too large to price here, in the engine's form for an unreadable one; null when it may be priced. */
export function refuseTooLarge(doc: Doc, rows = quotationRows(doc)): PreviewResult | null {
  if (rows <= MAX_QUOTATION_ROWS) return null;
  return { errors: [tooLargeIssue(rows)], warnings: [], complete: false, client_html: null, internal_html: null, quote: null };
}
