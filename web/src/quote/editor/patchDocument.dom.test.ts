import { describe, expect, test } from 'vitest';
import { fixtureDoc, quoteEngine } from '../../../tests/quoteEngine';
import { sanitizeHtml } from '../../viewers/sanitizeHtml';
import { previewQuotation } from '../engine';
import { setPath } from '../paths';
import type { Doc } from '../records';
import { patchChildren } from './patchDocument';

const internal = (doc: Doc) => sanitizeHtml(previewQuotation(quoteEngine, doc, 'QT-1', '2025-03-01', 'en', true).internal_html!).body;

function fresh(body: DocumentFragment): HTMLElement {
  const box = document.createElement('div');
  box.appendChild(body.cloneNode(true));
  return box;
}

describe('patching a mounted document', () => {
  test.each([
    ['a repriced quantity', (doc: Doc) => setPath(doc, 'draft.items.0.quantity', 7)],
    ['an item more', (doc: Doc) => doc.draft.items!.unshift({ name: 'First', quantity: 1, sheet_parts: [{ name: 'p', material: 'SUS304', thickness_mm: 1, length_mm: 100, width_mm: 100, qty: 1 }] })],
    ['an item less', (doc: Doc) => doc.draft.items!.splice(0, 1)],
  ])('after %s it equals a fresh mount of the new document', (_name, change) => {
    const doc = fixtureDoc('cabinet.json');
    const mounted = fresh(internal(doc));
    change(doc);
    const next = internal(doc);
    patchChildren(mounted, next.cloneNode(true));
    // The same nodes, texts and attributes (in whatever order the attributes were set).
    expect(mounted.isEqualNode(fresh(next))).toBe(true);
  });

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

  test('a kept child stays last, untouched', () => {
    const box = document.createElement('div');
    box.innerHTML = '<p>a</p><div id="layer"><input></div>';
    const layer = box.querySelector('#layer')!;
    const next = document.createElement('div');
    next.innerHTML = '<p>b</p><p>c</p>';
    patchChildren(box, next, layer);
    expect(box.innerHTML).toBe('<p>b</p><p>c</p><div id="layer"><input></div>');
    expect(box.lastChild).toBe(layer);
  });
});
