// Cutting one part's card out of the process cards file and standing it alone as a document.
// The file is the agent's HTML: the result is as untrusted as the file and is shown only
// through the document sanitiser.

const CARD_START = '<section class="tb-card"';
const CARD_END = '</section>';
const ID_START = '<span class="tb-id">';
const ID_END = '</span>';

/**
 * The document of the card whose id is `partId`, else of the card at `position` (the part's
 * index in `parts`), else null. The card at the position stands in only when it names none of
 * `packIds` (the ids of the pack's parts and others): a card of another part is never shown
 * as this one's.
 */
export function processCardDocument(html: string, partId: string, position: number, packIds: ReadonlySet<string>): string | null {
  const cards = cutCards(html);
  const card = cards.find((c) => cardId(c) === partId) ?? positionFallback(cards[position], packIds);
  if (card === undefined) return null;
  return [
    '<!doctype html>',
    '<html>',
    '<head>',
    '<meta charset="utf-8">',
    firstStyle(html),
    '</head>',
    '<body>',
    '<article class="pq tb">',
    card,
    '</article>',
    '</body>',
    '</html>',
    '',
  ].join('\n');
}

function positionFallback(card: string | undefined, packIds: ReadonlySet<string>): string | undefined {
  if (card === undefined) return undefined;
  const id = cardId(card);
  return id === null || !packIds.has(id) ? card : undefined;
}

function cutCards(html: string): string[] {
  const starts: number[] = [];
  for (let at = html.indexOf(CARD_START); at >= 0; at = html.indexOf(CARD_START, at + CARD_START.length)) starts.push(at);
  const articleEnd = html.lastIndexOf('</article>');
  return starts.map((start, i) => {
    // The last card runs to the article's end; an article closed before that card does not bound it.
    const end = starts[i + 1] ?? (articleEnd > start ? articleEnd : html.length);
    const run = html.slice(start, end);
    const close = run.lastIndexOf(CARD_END);
    return close >= 0 ? run.slice(0, close + CARD_END.length) : run;
  });
}

function cardId(card: string): string | null {
  const start = card.indexOf(ID_START);
  if (start < 0) return null;
  const end = card.indexOf(ID_END, start + ID_START.length);
  return end < 0 ? null : decodeCardId(card.slice(start + ID_START.length, end));
}

/** The id as the cards write it, HTML-escaped, read back; "&amp;" last so "&amp;lt;" stays "&lt;". */
export function decodeCardId(text: string): string {
  return text
    .replaceAll('&lt;', '<')
    .replaceAll('&gt;', '>')
    .replaceAll('&quot;', '"')
    .replaceAll('&#39;', "'")
    .replaceAll('&amp;', '&');
}

/** The file's first `<style>` element (written without attributes), or nothing. */
function firstStyle(html: string): string {
  const start = html.indexOf('<style>');
  const end = start < 0 ? -1 : html.indexOf('</style>', start);
  return end < 0 ? '' : html.slice(start, end + '</style>'.length);
}
