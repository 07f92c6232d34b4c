import { describe, expect, test } from 'vitest';
import { benchQuotation } from '../../../../quote/tools/benchQuotation.mjs';
import { fixtureDoc, quoteEngine } from '../../../tests/quoteEngine';
import { sanitizeHtml } from '../../viewers/sanitizeHtml';
import { previewQuotation } from '../engine';
import { setPath } from '../paths';
import type { Doc } from '../records';
import { splitBlocks } from './documentBlocks';
import { addListButtons } from './marks';
import { blockBody, patchBlocks, patchChildren, type MountedBlocks } from './patchDocument';

type Sheet = 'client_html' | 'internal_html';

const html = (doc: Doc, sheet: Sheet) => previewQuotation(quoteEngine, doc, 'QT-1', '2025-03-01', 'en', true)[sheet]!;

function fresh(body: DocumentFragment): HTMLElement {
  const box = document.createElement('div');
  box.appendChild(body.cloneNode(true));
  return box;
}

/** A box holding the document mounted block by block. */
function mountBlocks(text: string): { box: HTMLElement; mounted: MountedBlocks; css: string } {
  const made = blockBody(splitBlocks(text)!)!;
  const box = document.createElement('div');
  box.appendChild(made.body);
  return { box, mounted: made.mounted, css: made.css };
}

const items = (doc: Doc) => doc.draft.items!;

describe('patching a mounted document block by block', () => {
  test.each([
    ['client', 'client_html', 'a repriced quantity', (doc: Doc) => setPath(doc, 'draft.items.0.quantity', 7)],
    ['cost', 'internal_html', 'a repriced quantity', (doc: Doc) => setPath(doc, 'draft.items.0.quantity', 7)],
    ['cost', 'internal_html', 'a rate of every item', (doc: Doc) => setPath(doc, 'pricing.labor_rate', 61)],
    ['cost', 'internal_html', 'an item more', (doc: Doc) => items(doc).unshift({ name: 'First', quantity: 1, sheet_parts: [{ name: 'p', material: 'SUS304', thickness_mm: 1, length_mm: 100, width_mm: 100, qty: 1 }] })],
    ['client', 'client_html', 'an item less', (doc: Doc) => items(doc).splice(0, 1)],
    ['cost', 'internal_html', 'an item less', (doc: Doc) => items(doc).splice(0, 1)],
    ['cost', 'internal_html', 'a risk that reorders the risk table', (doc: Doc) => setPath(doc, 'draft.items.1.risks', [{ level: 'high', note: 'x' }])],
  ] as const)('%s sheet (%s), after %s: equal to a fresh mount of the new document', (_sheet, sheet, _name, change) => {
    const doc = fixtureDoc('cabinet.json');
    const { box, mounted, css } = mountBlocks(html(doc, sheet));
    expect(box.isEqualNode(fresh(sanitizeHtml(html(doc, sheet)).body))).toBe(true);
    change(doc);
    const next = html(doc, sheet);
    const patched = patchBlocks(box, null, mounted, splitBlocks(next)!, css);
    expect(patched).not.toBeNull();
    // The same nodes, texts and attributes as the whole document sanitised (in whatever order the attributes were set).
    expect(box.isEqualNode(fresh(sanitizeHtml(next).body))).toBe(true);
    // What is mounted is what is on screen: every block's element is in the box, in order.
    const shown = patched!.blocks.map((block) => block.el);
    expect(shown.every((el) => box.contains(el))).toBe(true);
  });

  test('a one-cell edit touches only the edited item and the figures of the whole order', async () => {
    const doc = { ...benchQuotation(20), pricing: {} } as unknown as Doc;
    const { box, mounted, css } = mountBlocks(html(doc, 'internal_html'));
    const total = box.querySelectorAll('*').length;
    const touched = new Set<Node>();
    let replaced = 0;
    const observer = new MutationObserver((records) => {
      for (const record of records) {
        touched.add(record.target);
        for (const node of record.addedNodes) replaced += 1 + (node instanceof Element ? node.querySelectorAll('*').length : 0);
      }
    });
    observer.observe(box, { subtree: true, childList: true, attributes: true, characterData: true });
    setPath(doc, 'draft.items.0.quantity', 7);
    const patched = patchBlocks(box, null, mounted, splitBlocks(html(doc, 'internal_html'))!, css);
    await Promise.resolve();
    observer.disconnect();
    expect(patched).not.toBeNull();
    // Every block of the other 199 items is the element it was, with nothing inside it changed.
    const before = new Map(mounted.blocks.map((block) => [block.key, block.el]));
    const others = patched!.blocks.filter((block) => !block.key.includes(' draft.items.0 '));
    expect(others.length).toBeGreaterThan(40);
    for (const block of others) {
      expect(block.el).toBe(before.get(block.key));
      expect([...touched].some((node) => block.el.contains(node))).toBe(false);
    }
    // The nodes put in anew are a sliver of the document's.
    expect(replaced).toBeLessThan(total / 100);
  });
});

describe('patching what changed in place, from the old and new texts', () => {
  const page = (item: string, rest: string) =>
    `<!doctype html><html><head><style>p { margin: 0; }</style></head><body>\n<article><table><tbody><tr data-row="draft.items.0">${item}</tr><tr data-row="draft.items.1"><td>two</td></tr></tbody></table>${rest}</article>\n</body>\n</html>\n`;
  const BEFORE = page('<td><span data-f="draft.items.0.quantity">1</span> x</td>', '<div class="pq-totals"><p data-d="totals.total" data-formula="1 + 2">3</p><p>A &amp; B</p></div>');
  // Each next document, patched into the one before, must show what it shows sanitised whole.
  test.each([
    ['a text', page('<td><span data-f="draft.items.0.quantity">7</span> x</td>', '<div class="pq-totals"><p data-d="totals.total" data-formula="1 + 2">9</p><p>A &amp; B</p></div>')],
    ['a text with a character reference', page('<td><span data-f="draft.items.0.quantity">1</span> x &lt; y</td>', '<div class="pq-totals"><p data-d="totals.total" data-formula="1 + 2">3</p><p>A &amp; C &#x4e00;</p></div>')],
    ['an attribute, and one taken away', page('<td><span data-f="draft.items.0.quantity" class="pq-hand">1</span> x</td>', '<div class="pq-totals"><p data-d="totals.total">3</p><p>A &amp; B</p></div>')],
    ['an element more and one less', page('<td><span data-f="draft.items.0.quantity">1</span><b>x</b></td>', '<div class="pq-totals"><p>A &amp; B</p><p>C</p><p>D</p></div>')],
    ['a handler, a script and an outside image, which the sanitiser drops', page('<td onclick="alert(1)"><span data-f="draft.items.0.quantity">1</span> x<script>alert(2)</script></td>', '<div class="pq-totals"><p data-d="totals.total" data-formula="1 + 2" style="background: url(http://x/y)">3</p><img src="http://x/y.png"><p>A &amp; B</p></div>')],
    ['an element the sanitiser unwraps', page('<td><span data-f="draft.items.0.quantity">1</span> x</td>', '<div class="pq-totals"><p data-d="totals.total" data-formula="1 + 2"><a href="http://x">3</a></p><p>A &amp; B</p></div>')],
    ['a cell that does not close', page('<td><span data-f="draft.items.0.quantity">2</span> x', '<div class="pq-totals"><p data-d="totals.total" data-formula="1 + 2">3</p><p>A &amp; B</p></div>')],
  ])('%s', (_name, next) => expectPatchedInPlace(BEFORE, next));

  // What the sanitiser left out of the document on screen: its text no longer lines up with the nodes there.
  const SHOWN_OTHERWISE = (rest: string) => page('<td><span data-f="draft.items.0.quantity">1</span> x</td>', `<div class="pq-totals">${rest}</div>`);
  test.each([
    ['an element it unwrapped', '<p><a href="http://x">3</a></p>', '<p><a href="http://x">4</a></p>'],
    ['an element it dropped, first', '<p><img src="http://x/y.png">3</p><p>1</p>', '<p><img src="http://x/y.png">4</p><p>1</p>'],
    ['an element it dropped, last', '<p>3<img src="http://x/y.png"></p><p>1</p>', '<p>4<img src="http://x/y.png"></p><p>1</p>'],
    ['a script it dropped', '<p>3<script>alert(1)</script></p>', '<p>4<script>alert(1)</script></p>'],
  ])('beside %s', (_name, before, next) => expectPatchedInPlace(SHOWN_OTHERWISE(before), SHOWN_OTHERWISE(next)));

  function expectPatchedInPlace(before: string, next: string): void {
    const { box, mounted, css } = mountBlocks(before);
    // A mark of the editor's on an element whose start tag stays: patched in place, it stays.
    const article = box.querySelector('article')!;
    article.setAttribute('data-mark', '');
    const patched = patchBlocks(box, null, mounted, splitBlocks(next)!, css);
    expect(patched).not.toBeNull();
    expect(article.hasAttribute('data-mark')).toBe(true);
    article.removeAttribute('data-mark');
    expect(box.isEqualNode(fresh(sanitizeHtml(next).body))).toBe(true);
    expect(patched!.blocks.every((block) => box.contains(block.el))).toBe(true);
  }

  test.each(['client_html', 'internal_html'] as const)('a quantity edit on the %s puts no node in anew, and an element it left alone keeps its marks', async (sheet) => {
    const doc = { ...benchQuotation(20), pricing: {} } as unknown as Doc;
    const { box, mounted, css } = mountBlocks(html(doc, sheet));
    // The edited item's element and the totals around the figures that change.
    const marked = [box.querySelector('[data-row="draft.items.0"]')!, box.querySelector('article')!];
    for (const el of marked) el.setAttribute('data-mark', '');
    // The editor's "+" buttons under the lists stand in no text.
    addListButtons([box], () => [{ kind: 'row', label: 'Add' }], () => {});
    const buttons = [...box.querySelectorAll('.rk-qe-adds')];
    expect(buttons.length).toBeGreaterThan(0);
    const inserted: Node[] = [];
    const observer = new MutationObserver((records) => {
      for (const record of records) inserted.push(...record.addedNodes);
    });
    observer.observe(box, { subtree: true, childList: true });
    setPath(doc, 'draft.items.0.quantity', 7);
    const next = html(doc, sheet);
    const patched = patchBlocks(box, null, mounted, splitBlocks(next)!, css);
    await Promise.resolve();
    observer.disconnect();
    expect(patched).not.toBeNull();
    expect(inserted).toEqual([]);
    expect(marked.map((el) => el.hasAttribute('data-mark'))).toEqual([true, true]);
    expect(buttons.every((el) => box.contains(el))).toBe(true);
    for (const el of marked) el.removeAttribute('data-mark');
    for (const el of buttons) el.remove();
    expect(box.isEqualNode(fresh(sanitizeHtml(next).body))).toBe(true);
  });
});

describe('patching a mounted document node by node', () => {
  test('what did not change stays the same element; a style goes through the style object', () => {
    const box = document.createElement('div');
    box.innerHTML = '<p class="a"><span>1</span><b>x</b></p>';
    const [p, span] = [box.querySelector('p')!, box.querySelector('span')!];
    const next = document.createElement('div');
    next.innerHTML = '<p class="b"><span>2</span><i>y</i></p>';
    next.querySelector('p')!.style.cssText = 'color: red';
    patchChildren(box, next);
    expect(box.innerHTML).toBe('<p class="b" style="color: red;"><span>2</span><i>y</i></p>');
    expect(box.querySelector('p')).toBe(p);
    expect(box.querySelector('span')).toBe(span);
  });

  test("a kept child stays last, untouched; the editor's own buttons go", () => {
    const box = document.createElement('div');
    box.innerHTML = '<p>a</p><div class="rk-qe-adds"><button>+</button></div><div id="layer"><input></div>';
    const layer = box.querySelector('#layer')!;
    const next = document.createElement('div');
    next.innerHTML = '<p>b</p><p>c</p>';
    patchChildren(box, next, layer);
    expect(box.innerHTML).toBe('<p>b</p><p>c</p><div id="layer"><input></div>');
    expect(box.lastChild).toBe(layer);
  });
});
