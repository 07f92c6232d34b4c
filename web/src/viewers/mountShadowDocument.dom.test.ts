import { describe, expect, test } from 'vitest';
import { DESK_FLOW_CLASS, mountShadowDocument, mountShadowDocumentInPieces, PIECE_NODES } from './mountShadowDocument';
import { sanitizeHtml } from './sanitizeHtml';

/** A report of one long table under a heading: some 13,500 nodes, as agents write them. */
const REPORT = `<style>td{padding:2px}</style><h1>Cut list</h1><table>${Array.from(
  { length: 1500 },
  (_, n) => `<tr><td>P-${n}</td><td class="num">${n * 2}</td><td>零件 ${n}</td></tr>`,
).join('\n')}</table><p>End of the list</p>`;

const nodesIn = (root: Node) => {
  let count = 0;
  const walker = document.createTreeWalker(root, NodeFilter.SHOW_ALL);
  while (walker.nextNode()) count++;
  return count;
};

describe('mountShadowDocumentInPieces', () => {
  test('mounts no more than a piece before the page gets its turn, then the whole document as the one-piece mount does', async () => {
    const doc = sanitizeHtml(REPORT);
    const total = nodesIn(doc.body);
    expect(total).toBeGreaterThan(3 * PIECE_NODES);
    const host = document.createElement('div');
    const { desk, done } = mountShadowDocumentInPieces(host, doc, new AbortController().signal);
    // The first screen is there at once; most of the report is not.
    expect(desk.querySelector('h1')?.textContent).toBe('Cut list');
    expect(nodesIn(desk)).toBeLessThanOrEqual(PIECE_NODES);
    // Each further piece comes in a task of its own, no larger than the first.
    let pieces = 1;
    let before = nodesIn(desk);
    let whole = false;
    void done.then(() => (whole = true));
    while (!whole) {
      await new Promise((resolve) => setTimeout(resolve, 0));
      const now = nodesIn(desk);
      expect(now - before).toBeLessThanOrEqual(PIECE_NODES);
      before = now;
      pieces++;
    }
    expect(await done).toBe(desk);
    expect(pieces).toBeGreaterThan(3);
    const oneShot = mountShadowDocument(document.createElement('div'), doc);
    expect(desk.innerHTML).toBe(oneShot.innerHTML);
    expect(desk.className).toBe(oneShot.className);
    // The document itself is left as it was, for the next mount.
    expect(nodesIn(doc.body)).toBe(total);
  });

  test('stops when aborted, adding nothing more', async () => {
    const host = document.createElement('div');
    const abort = new AbortController();
    const { desk, done } = mountShadowDocumentInPieces(host, sanitizeHtml(REPORT), abort.signal);
    const first = nodesIn(desk);
    abort.abort();
    await expect(done).rejects.toThrow(/abort/i);
    expect(nodesIn(desk)).toBe(first);
  });
});

describe('the desk', () => {
  test.each([
    ['the engine’s sheet is centred by the flex row', '<article class="pq"><p>Q</p></article>', 'rk-desk'],
    ['a report of several top-level elements flows', '<h2>A</h2><p>a</p><table><tr><td>1</td></tr></table>', `rk-desk ${DESK_FLOW_CLASS}`],
    ['a report of one root that is not the sheet flows', '<div><h2>A</h2><p>a</p></div>', `rk-desk ${DESK_FLOW_CLASS}`],
    ['an empty document flows', '', `rk-desk ${DESK_FLOW_CLASS}`],
  ])('%s', (_, body, className) => {
    const desk = mountShadowDocument(document.createElement('div'), sanitizeHtml(`<body>${body}</body>`));
    expect(desk.className).toBe(className);
  });
});
