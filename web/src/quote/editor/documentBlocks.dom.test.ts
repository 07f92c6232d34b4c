import { describe, expect, test } from 'vitest';
import { fixtureDoc, quoteEngine } from '../../../tests/quoteEngine';
import { answeredPieces, previewQuotation } from '../engine';
import { splitBlocks, splitDocument } from './documentBlocks';
import { blockBody } from './patchDocument';

const row = (i: number, cell = `item ${i}`) => `<tr data-row="draft.items.${i}"><td>${cell}</td></tr>`;
const pieces = (...list: string[]) => ({ text: list.join(''), pieces: list });

describe('a document cut from the pieces the engine hands it over in', () => {
  // Pieces as the engine might cut them, well or not: each is cut as its whole text is.
  test.each([
    ['one item element a block', pieces('<table>', row(0), '', row(1), '</table>')],
    ['an item element in the text between blocks', pieces(`<table>${row(0)}`, row(1), `${row(2)}</table>`)],
    ['a block that is part of an item element', pieces('<table><tr data-row="draft.items.0">', '<td>a</td>', '</tr></table>')],
    ['a block that is no item element', pieces('<p>', '<b>x</b>', '</p>')],
    ['a block of the same item twice', pieces('<table>', row(0), '', row(0, 'again'), '</table>')],
    ['nothing between the blocks', pieces('', row(0), '', row(1), '')],
  ])('%s', (_name, doc) => {
    expect(splitDocument(doc)).toEqual(splitBlocks(doc.text));
  });

  test('a block the engine wrote as two item elements is cut as one, and refused when it is mounted', () => {
    const doc = pieces('<table>', row(0) + row(1), '</table>');
    expect(splitDocument(doc)!.blocks).toHaveLength(1);
    expect(blockBody(splitDocument(doc)!)).toBeNull();
  });

  test("the engine's answers come in pieces, cut as their texts; another text and an answer of none do not", () => {
    const doc = fixtureDoc('pricing-golden.json');
    const both = previewQuotation(quoteEngine, doc, 'QT-1', '2025-03-01', 'en', true);
    for (const text of [both.client_html!, both.internal_html!]) {
      const found = answeredPieces(text);
      expect(found?.pieces.join('')).toBe(text);
      expect(splitDocument(found!)).toEqual(splitBlocks(text));
      // Another text, of another length or of the same.
      expect(answeredPieces(`${text} `)).toBeNull();
      expect(answeredPieces(`${text.slice(0, -1)} `)).toBeNull();
    }
    // One document rendered alone leaves the other's pieces standing; a document without items has none.
    const client = previewQuotation(quoteEngine, { ...doc, draft: { ...doc.draft, items: [] } }, 'QT-1', '2025-03-01', 'en', true, 'client');
    expect(answeredPieces(client.client_html!)).toBeNull();
    expect(answeredPieces(both.client_html!)).toBeNull();
    expect(answeredPieces(both.internal_html!)?.pieces.join('')).toBe(both.internal_html);
  });
});
