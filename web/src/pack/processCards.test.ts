import { describe, expect, test } from 'vitest';
import { decodeCardId, processCardDocument } from './processCards';

const STYLE = '<style>.tb-card{border:1px solid}</style>';
const CARD_1 = '<section class="tb-card" data-n="1"><h2><span class="tb-id">A&amp;B</span></h2><p>one</p></section>';
const CARD_2 = '<section class="tb-card"><span class="tb-id">P-2</span><p>two</p><section class="tb-op">bend</section></section>';
const CARD_3 = '<section class="tb-card"><span class="tb-id">\nP-3\n</span>three</section>';
const CARDS =
  `<!doctype html><html><head><meta charset="utf-8">${STYLE}<style>.later{}</style></head><body>` +
  `<article class="pq tb">\n${CARD_1}\n${CARD_2}\n  ${CARD_3}\n</article><footer>printed</footer></body></html>`;

// The ids of the pack the file belongs to; P-9 has no card, and "\nP-3\n" names no part.
const PACK_IDS = new Set(['A&B', 'P-2', 'P-3', 'P-7', 'P-9']);

const documentOf = (card: string, style = STYLE) =>
  `<!doctype html>\n<html>\n<head>\n<meta charset="utf-8">\n${style}\n</head>\n<body>\n<article class="pq tb">\n${card}\n</article>\n</body>\n</html>\n`;

describe('processCardDocument', () => {
  test('the card whose id matches stands alone with the file’s first style', () => {
    expect(processCardDocument(CARDS, 'A&B', 7, PACK_IDS)).toBe(documentOf(CARD_1));
  });

  test.each([
    ['the id wins over the position', 'P-2', 0, CARD_2],
    ['a card ends at its last </section>, nested sections included', 'P-2', -1, CARD_2],
    ['a missing part takes the card at its position when that card names no part', 'P-9', 2, CARD_3],
  ])('%s', (_, id, position, card) => {
    expect(processCardDocument(CARDS, id, position, PACK_IDS)).toBe(documentOf(card));
  });

  test.each([
    ['beyond the last card', 'P-9', 5],
    ['before the first', 'P-9', -1],
    ['not a whole position', 'P-9', 0.5],
    ['at the card of another part', 'P-9', 1],
    ['when ids compare exactly (no trimming) and the position holds another part\'s card', 'P-3', 0],
    ['when the id matches only in its decoded form and the position holds another part\'s card', 'A&amp;B', 1],
  ])('no card for a missing part %s', (_, id, position) => {
    expect(processCardDocument(CARDS, id, position, PACK_IDS)).toBeNull();
  });

  test('a file without cards has none', () => {
    expect(processCardDocument('<article><section class="card">x</section></article>', 'P-1', 0, PACK_IDS)).toBeNull();
  });

  test('without an article end the last card runs to its last </section>', () => {
    const html = `${CARD_1}<p>tail</p>${CARD_2}<p>tail</p>`;
    expect(processCardDocument(html, 'P-2', 0, PACK_IDS)).toBe(documentOf(CARD_2, ''));
  });

  test('an article closed before the last card does not cut that card away', () => {
    const html = `<article>${CARD_1}</article>${CARD_2}`;
    expect(processCardDocument(html, 'P-2', 0, PACK_IDS)).toBe(documentOf(CARD_2, ''));
  });

  test('a card without a closing tag is kept as it runs; a card without an id span is found by position only', () => {
    const open = '<section class="tb-card"><p>no id, no end';
    const html = `<style media="print">.x{}</style><article>${open}\n${CARD_2}</article>`;
    expect(processCardDocument(html, 'P-7', 0, PACK_IDS)).toBe(documentOf(`${open}\n`, ''));
  });
});

test.each([
  ['A&amp;B', 'A&B'],
  ['&lt;b&gt; &quot;x&#39;', '<b> "x\''],
  ['&amp;lt;', '&lt;'],
  ['&#38; &apos;', '&#38; &apos;'],
])('decodeCardId(%j) → %j', (text, id) => {
  expect(decodeCardId(text)).toBe(id);
});
