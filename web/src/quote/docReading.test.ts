import { describe, expect, test } from 'vitest';
import { benchQuotation } from '../../../quote/tools/benchQuotation.mjs';
import { itemReading } from './docReading';
import { copyAlong } from './editor/session';
import { setPath } from './paths';
import type { Doc } from './records';
import { quotationRows } from './sizeLimit';

const bench = () => ({ ...benchQuotation(5), pricing: {} }) as unknown as Doc;

describe('reading the editor’s documents item by item', () => {
  test.each([
    ['the bench quotation', bench()],
    ['members that JSON leaves out, and list members it writes as null', { ...bench(), note: undefined, draft: { ...bench().draft, project: undefined, items: [null, undefined, ...bench().draft.items!] } } as unknown as Doc],
    ['no items', { draft: { project: 'x' }, pricing: { vat_rate: 0.13 } } as unknown as Doc],
    ['a draft that is no object', { draft: 'x' } as unknown as Doc],
  ])('%s: the text and rows of the whole document', (_name, doc) => {
    const reading = itemReading();
    expect(reading.text(doc)).toBe(JSON.stringify(doc));
    expect(reading.rows(doc)).toBe(quotationRows(doc));
  });

  test.each([
    ['a quantity', (doc: Doc) => setPath(doc, 'draft.items.0.quantity', 70), ['draft.items.0.quantity']],
    ['a part of the last item', (doc: Doc) => doc.draft.items![4]!.sheet_parts!.push({ name: 'p', material: 'SPCC', thickness_mm: 1, length_mm: 1, width_mm: 1, qty: 1 }), ['draft.items.4.sheet_parts.0']],
    ['an item less', (doc: Doc) => doc.draft.items!.splice(1, 1), ['draft.items.1']],
    ['the pricing', (doc: Doc) => setPath(doc, 'pricing.vat_rate', 0.06), ['pricing.vat_rate']],
  ] as const)('after %s, made as the editor makes an edit, read anew', (_name, change, paths) => {
    const reading = itemReading();
    const doc = bench();
    reading.text(doc);
    reading.rows(doc);
    const next = copyAlong(doc, paths);
    change(next);
    expect(reading.text(next)).toBe(JSON.stringify(next));
    expect(reading.rows(next)).toBe(quotationRows(next));
    // The document before is read as it was.
    expect(reading.text(doc)).toBe(JSON.stringify(doc));
  });
});
