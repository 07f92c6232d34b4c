// The four files of a saved revision, priced for the number the backend gave the version.
import type { ManualRevisionFile } from '../../review';
import { previewQuotation, quotationWorkbook, type QuoteEngine } from '../engine';
import { quotationFileNames, revisionNumber } from '../files';
import type { Doc, PreviewResult } from '../records';

export const XLSX_TYPE = 'application/vnd.openxmlformats-officedocument.spreadsheetml.sheet';

/** What was priced when Save was pressed: the document and its preview under the editor's number. */
export interface PricedEdit {
  engine: QuoteEngine;
  doc: Doc;
  /** The saved data's own quotation number, which each revision's number is made from. */
  savedNumber: string;
  /** The number the preview was priced under. */
  number: string;
  date: string;
  locale: string;
  preview: PreviewResult;
}

/** True when a preview can be saved: complete, with the quote and both documents. */
export function isSavable(preview: PreviewResult): boolean {
  return preview.complete && preview.quote !== null && preview.quote !== undefined && Boolean(preview.client_html) && Boolean(preview.internal_html);
}

/**
 * The files of revision m, in the order they are stored: the client and internal documents, the
 * workbook and the data. When m gives another number than the one priced, the document is priced
 * again for it, so that every file names the version actually made; `unpriced` is the refusal's
 * text when that pricing is incomplete.
 */
export function revisionFiles(edit: PricedEdit, m: number, unpriced: (number: string) => string): ManualRevisionFile[] {
  const { engine, doc, date, locale } = edit;
  const number = revisionNumber(edit.savedNumber, m);
  const preview = number === edit.number ? edit.preview : previewQuotation(engine, doc, number, date, locale, false);
  if (!isSavable(preview)) throw new Error(unpriced(number));
  const names = quotationFileNames(locale, m);
  return [
    { name: names.client, body: new Blob([preview.client_html!], { type: 'text/html' }) },
    { name: names.internal, body: new Blob([preview.internal_html!], { type: 'text/html' }) },
    { name: names.workbook, body: new Blob([quotationWorkbook(engine, doc, number, date, locale) as Uint8Array<ArrayBuffer>], { type: XLSX_TYPE }) },
    { name: names.data, body: new Blob([JSON.stringify(preview.quote, null, 2)], { type: 'application/json' }) },
  ];
}
