// The changes of a compare drawn on documents the real engine rendered: values with what the
// other version had, word diffs, added and gone rows, the held copy, and where an entry shows.
import { describe, expect, test } from 'vitest';
import { fixtureDoc, quoteEngine } from '../../../tests/quoteEngine';
import { mountShadowDocument } from '../../viewers/mountShadowDocument';
import { sanitizeHtml, type SanitizedDocument } from '../../viewers/sanitizeHtml';
import { defaultPricing, previewQuotation } from '../engine';
import { compareQuotations, toQuotationSide } from '../quoteChanges';
import type { Doc } from '../records';
import { cutTitle, entryElements, markQuotationChanges, markUnchangedRows, type MarkTexts } from './markChanges';
import { printedLookup } from './printedLookup';

function cabinet(): Doc {
  const doc = fixtureDoc('cabinet.json');
  Object.assign(doc.draft.items![1]!.sheet_parts![0]!, { price_per_kg: 5, density: 7.85 });
  return doc;
}

const TEXTS: MarkTexts = {
  was: (version, value) => `${version}: ${value}`,
  empty: '(empty)',
  replaced: 'Changed',
  gone: (other, shown, text) => `In ${other}, not in ${shown}: ${text}`,
  open: 'Click to see what it held',
  label: (key) => key,
};

interface Priced {
  quote: ReturnType<typeof previewQuotation>['quote'] & object;
  client: SanitizedDocument;
  internal: SanitizedDocument;
}

function price(doc: Doc, number: string): Priced {
  const result = previewQuotation(quoteEngine, doc, number, '2025-03-01', 'en', false);
  return { quote: result.quote!, client: sanitizeHtml(result.client_html!), internal: sanitizeHtml(result.internal_html!) };
}

/** R1 and an R2 made from it by `edit`; R2's document of a sheet mounted and marked. */
function compare(edit: (doc: Doc) => void, sheet: 'client' | 'internal' = 'client', start: (doc: Doc) => void = () => undefined, older = false) {
  const before = cabinet();
  start(before);
  const after = cabinet();
  start(after);
  edit(after);
  const a = price(before, 'QT-R1');
  const b = price(after, 'QT-R2');
  const sideA = toQuotationSide('R1', a.quote, null);
  const sideB = toQuotationSide('R2', b.quote, null);
  // Showing the older version marks it with the backward changes: what the newer one has instead.
  const changes = older ? compareQuotations(sideB, sideA, defaultPricing(quoteEngine)) : compareQuotations(sideA, sideB, defaultPricing(quoteEngine));
  const [shown, other] = older ? [a, b] : [b, a];
  const host = document.createElement('div');
  document.body.replaceChildren(host);
  const desk = mountShadowDocument(host, shown[sheet]);
  const context = { other: older ? 'R2' : 'R1', shown: older ? 'R1' : 'R2', printed: printedLookup(other.client, other.internal), bodies: [other.client.body, other.internal.body] };
  const inserted = markQuotationChanges(desk, changes, context, TEXTS);
  markUnchangedRows(desk);
  return { desk, changes, inserted };
}

describe('marking a document', () => {
  test('a changed value shows what the other version printed; the totals change with it', () => {
    const { desk } = compare((doc) => void (doc.draft.items![0]!.quantity = 3));
    const quantity = desk.querySelector('[data-f="draft.items.0.quantity"]')!;
    expect(quantity.classList.contains('rk-cmp-changed')).toBe(true);
    expect(quantity.getAttribute('title')).toBe('R1: 2');
    expect(desk.querySelector('[data-d="totals.incl_tax"]')!.classList.contains('rk-cmp-changed')).toBe(true);
    // A value the edit did not touch is left as it is, and its unchanged row is marked the same.
    expect(desk.querySelector('[data-f="draft.items.1.quantity"]')!.hasAttribute('title')).toBe(false);
    expect(desk.querySelector('tr[data-row="draft.items.1"]')!.classList.contains('rk-cmp-same')).toBe(true);
    expect(desk.querySelector('tr[data-row="draft.items.0"]')!.classList.contains('rk-cmp-same')).toBe(false);
  });

  test('the older version shown is marked with what the newer one has instead, and an added row there is gone', () => {
    const { desk, inserted } = compare(
      (doc) => {
        doc.draft.items![0]!.quantity = 3;
        doc.draft.assumptions = [...(doc.draft.assumptions ?? []), 'Delivered in two lots'];
      },
      'internal',
      undefined,
      true,
    );
    expect(desk.querySelector('[data-f="draft.items.0.quantity"]')!.getAttribute('title')).toBe('R2: 3');
    const [row] = inserted.get('draft.assumptions.1')!;
    expect(row!.textContent).toBe('In R2, not in R1: Delivered in two lots');
  });

  test('a note only moved to another note list is not shown as gone', () => {
    const moved = compare((doc) => {
      doc.draft.terms = { ...(doc.draft.terms ?? {}), notes: [...(doc.draft.client_notes ?? [])] };
      doc.draft.client_notes = [];
    });
    expect(moved.changes.removed.map((row) => row.path)).toContain('draft.client_notes.0');
    expect(moved.desk.querySelector('.rk-cmp-gone')).toBeNull();
    const dropped = compare(
      (doc) => void doc.draft.client_notes!.shift(),
      'client',
      (doc) => void doc.draft.client_notes!.push('Delivered in two lots'),
    );
    const gone = dropped.desk.querySelectorAll('.rk-cmp-gone');
    expect(gone).toHaveLength(1);
    expect(gone[0]!.nextElementSibling?.classList.contains('rk-cmp-held')).toBe(true);
    expect(gone[0]!.nextElementSibling!.nextElementSibling!.getAttribute('data-row')).toBe('draft.client_notes.0');
  });

  test('a changed text shows its word diff, built as text even when it reads like markup', () => {
    const { desk } = compare((doc) => void (doc.draft.project = `${doc.draft.project} <img src=x onerror=alert(1)>`));
    const project = desk.querySelector('[data-f="draft.project"]')!;
    expect(project.classList.contains('rk-cmp-words')).toBe(true);
    expect(project.querySelector('ins')!.textContent).toContain('<img src=x onerror=alert(1)>');
    expect(project.querySelector('img')).toBeNull();
  });

  test('an added row is marked added; a removed one leaves a gone row that opens a clean copy of it', () => {
    const { desk, inserted } = compare((doc) => {
      doc.draft.assumptions = [...(doc.draft.assumptions ?? []), 'Delivered in two lots'];
      doc.draft.items![0]!.processes!.splice(1, 1);
    }, 'internal');
    expect(desk.querySelector('[data-row="draft.assumptions.1"]')!.classList.contains('rk-cmp-added')).toBe(true);
    const gone = inserted.get('draft.items.0.processes.1')!;
    expect(gone).toHaveLength(1);
    const row = gone[0]!;
    expect(row.tagName).toBe('TR');
    expect(row.previousElementSibling!.getAttribute('data-row')).toBe('draft.items.0.processes.0');
    expect(row.querySelector('.rk-cmp-gone__label')!.textContent).toMatch(/^In R1, not in R2: /);
    const held = row.nextElementSibling as HTMLElement;
    expect(held.classList.contains('rk-cmp-held')).toBe(true);
    expect(held.hidden).toBe(true);
    expect([held, ...held.querySelectorAll('*')].some((element) => element.getAttributeNames().some((name) => name.startsWith('data-')))).toBe(false);
    const label = row.querySelector<HTMLElement>('.rk-cmp-gone__label')!;
    expect(label.getAttribute('aria-expanded')).toBe('false');
    label.dispatchEvent(new KeyboardEvent('keydown', { key: 'Enter', bubbles: true }));
    expect([held.hidden, label.getAttribute('aria-expanded')]).toEqual([false, 'true']);
    row.click();
    expect(held.hidden).toBe(true);
  });

  test.each([
    ['the only assumption', 'internal', (doc: Doc): void => { doc.draft.assumptions = []; }, 'draft.assumptions.0'],
    ['the only question', 'internal', (doc: Doc): void => { doc.draft.questions = []; }, 'draft.questions.0'],
    ['the only requirement', 'internal', (doc: Doc): void => { doc.draft.requirements = []; }, 'draft.requirements.0'],
    ['the only client note', 'client', (doc: Doc): void => { doc.draft.client_notes = []; }, 'draft.client_notes.0'],
    ['the only risk of an item', 'internal', (doc: Doc): void => { doc.draft.items![0]!.risks = []; }, 'draft.items.0.risks.0'],
  ] as [string, 'client' | 'internal', (doc: Doc) => void, string][])('%s removed leaves a gone row where the list stood, which its entry lands on', (_name, sheet, edit, path) => {
    const { desk, changes, inserted } = compare(edit, sheet);
    const rows = inserted.get(path) ?? [];
    expect(rows).toHaveLength(1);
    expect(rows[0]!.isConnected).toBe(true);
    expect(desk.contains(rows[0]!)).toBe(true);
    const entry = changes.entries.find((e) => e.pathA !== undefined && path.startsWith(`${e.pathA}.`))!;
    expect(entryElements(desk, entry, 'b', inserted)).toContain(rows[0]);
  });

  test('a removed row whose text is agent markup is labelled as text', () => {
    const markup = '<img src=x onerror=alert(1)>';
    const { desk, inserted } = compare(
      (doc) => void doc.draft.assumptions!.shift(),
      'internal',
      (doc) => void (doc.draft.assumptions = [markup, ...(doc.draft.assumptions ?? [])]),
    );
    const [row] = inserted.get('draft.assumptions.0')!;
    expect(row!.querySelector('.rk-cmp-gone__label')!.textContent).toBe(`In R1, not in R2: ${markup}`);
    expect(desk.querySelector('.rk-cmp-gone img')).toBeNull();
  });
});

describe('titles', () => {
  test.each([
    ['short', 'abc', 'abc'],
    ['exactly 200', 'x'.repeat(200), 'x'.repeat(200)],
    ['201 plain', 'x'.repeat(201), `${'x'.repeat(199)}…`],
    ['201 beyond the basic plane, cut between pairs', '😀'.repeat(201), `${'😀'.repeat(199)}…`],
  ])('%s', (_name, text, cut) => {
    expect(cutTitle(text)).toBe(cut);
    expect(cutTitle(text)).not.toMatch(/[\uD800-\uDBFF](?![\uDC00-\uDFFF])/);
  });
});

describe('where an entry shows', () => {
  test('an item entry finds its row and figures, in document order', () => {
    const { desk, changes } = compare((doc) => void (doc.draft.items![0]!.quantity = 3));
    const entry = changes.entries.find((e) => e.kind === 'item')!;
    const found = entryElements(desk, entry, 'b', new Map());
    expect(found[0]!.getAttribute('data-row')).toBe('draft.items.0');
    expect(found.map((element) => element.getAttribute('data-f') ?? element.getAttribute('data-d'))).toContain('line.0.total_incl_tax');
    const total = changes.entries.find((e) => e.kind === 'total')!;
    expect(entryElements(desk, total, 'b', new Map()).every((element) => element.getAttribute('data-d')!.startsWith('totals.'))).toBe(true);
  });
});
