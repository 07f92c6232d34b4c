// How the engine's adapter reads a quotation before it prices it: its JSON text, and its rows
// for the size limit. Read plainly, both walk the whole document, at 1,000 lines some five
// milliseconds each on every edit. The editor's documents are never changed once made, and an
// edit makes anew only the items it touched (the others are the same objects as before): read
// item by item, each item's text and rows are kept by the item, and an edit reads again only
// what it made. Documents that callers go on changing in place are read plainly.
import type { Doc } from './records';
import { quotationRows } from './sizeLimit';

export interface DocReading {
  text(doc: Doc): string;
  rows(doc: Doc): number;
}

export const plainReading: DocReading = { text: (doc) => JSON.stringify(doc), rows: quotationRows };

const isPlainObject = (value: unknown): value is Record<string, unknown> =>
  typeof value === 'object' && value !== null && !Array.isArray(value) && !('toJSON' in value);

/** An object's JSON text as JSON.stringify writes it, each member's text given by `member` (undefined leaves the member out). */
function objectText(value: Record<string, unknown>, member: (key: string, value: unknown) => string | undefined): string {
  const parts: string[] = [];
  for (const key of Object.keys(value)) {
    const text = member(key, value[key]);
    if (text !== undefined) parts.push(`${JSON.stringify(key)}:${text}`);
  }
  return `{${parts.join(',')}}`;
}

/**
 * A reading for documents that are never changed once read, such as the editor's history: the
 * text and rows of each item are kept by the item object.
 */
export function itemReading(): DocReading {
  const texts = new WeakMap<object, string>();
  const rowCounts = new WeakMap<object, number>();
  // As JSON.stringify writes a list's member: what it cannot write is null.
  const itemText = (item: unknown): string => {
    if (typeof item !== 'object' || item === null) return JSON.stringify(item) ?? 'null';
    let text = texts.get(item);
    if (text === undefined) {
      text = JSON.stringify(item) ?? 'null';
      texts.set(item, text);
    }
    return text;
  };
  const itemRows = (item: unknown): number => {
    if (typeof item !== 'object' || item === null) return 0;
    let rows = rowCounts.get(item);
    if (rows === undefined) {
      rows = quotationRows(item);
      rowCounts.set(item, rows);
    }
    return rows;
  };
  const itemsOf = (doc: Doc): unknown[] | null =>
    isPlainObject(doc) && isPlainObject(doc.draft) && Array.isArray(doc.draft.items) && !('toJSON' in doc.draft.items) ? doc.draft.items : null;
  return {
    text(doc) {
      const items = itemsOf(doc);
      if (!items) return JSON.stringify(doc);
      const list = `[${items.map(itemText).join(',')}]`;
      const draft = objectText(doc.draft as unknown as Record<string, unknown>, (key, value) => (key === 'items' ? list : JSON.stringify(value)));
      return objectText(doc as unknown as Record<string, unknown>, (key, value) => (key === 'draft' ? draft : JSON.stringify(value)));
    },
    rows(doc) {
      const items = itemsOf(doc);
      if (!items) return quotationRows(doc);
      let rows = quotationRows({ ...doc, draft: { ...doc.draft, items: [] } }) + items.length;
      for (const item of items) rows += itemRows(item);
      return rows;
    },
  };
}
