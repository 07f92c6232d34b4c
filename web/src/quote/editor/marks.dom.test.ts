import { describe, expect, test, vi } from 'vitest';
import type { PreviewIssue } from '../records';
import { addListButtons, cssString, DocumentMarks, markFocus, setAddsTabbable } from './marks';
import { focusElement, focusKeyOf, nextEditable, placeElement, rowUnder, sameFocusKey } from './targets';

/** A small document in the engine's annotation vocabulary. */
function sheet(html: string): HTMLElement {
  const root = document.createElement('div');
  root.innerHTML = html;
  document.body.replaceChildren(root);
  return root;
}

const issue = (path: string, en: string): PreviewIssue => ({ 'zh-CN': en, en, item: 0, path });
const texts = (i: PreviewIssue) => i.en;

describe('marks', () => {
  const html = `
    <table><tbody data-list="draft.items.0.processes">
      <tr data-row="draft.items.0.processes.0" title="weld"><td><span data-f="draft.items.0.processes.0.process">焊接</span></td></tr>
      <tr data-row="draft.items.0.processes.1"><td><span class="pq-empty" data-f="draft.items.0.processes.1.process" title="Process"></span></td></tr>
    </tbody></table>
    <span data-f="draft.items.0.quantity draft.items.0.qty_copy">2</span>`;

  test('an error on a path only a row carries marks the row and titles it; clearing restores the title', () => {
    const root = sheet(html);
    const marks = new DocumentMarks();
    const row = root.querySelector('[data-row="draft.items.0.processes.0"]')!;
    marks.apply(root, new Set(), [issue('draft.items.0.processes.0', 'no hours'), issue('draft.items.0.processes.0', 'no rate')], texts);
    expect(row.classList.contains('rk-qe-error')).toBe(true);
    expect(row.getAttribute('title')).toBe('no hours\nno rate');
    marks.apply(root, new Set(), [], texts);
    expect(row.classList.contains('rk-qe-error')).toBe(false);
    expect(row.getAttribute('title')).toBe('weld');
  });

  test('a value wins over its row and list; an empty placeholder keeps its label and titles its parent', () => {
    const root = sheet(html);
    const marks = new DocumentMarks();
    const empty = root.querySelector('.pq-empty')!;
    marks.apply(root, new Set(['draft.items.0.qty_copy']), [issue('draft.items.0.processes.1.process', 'name it')], texts);
    expect(empty.classList.contains('rk-qe-error')).toBe(true);
    expect(empty.getAttribute('title')).toBe('Process');
    expect(empty.parentElement!.getAttribute('title')).toBe('name it');
    expect(root.querySelector('[data-row="draft.items.0.processes.1"]')!.classList.contains('rk-qe-error')).toBe(false);
    expect(root.querySelector('[data-f~="draft.items.0.quantity"]')!.classList.contains('rk-qe-changed')).toBe(true);
    marks.apply(root, new Set(), [], texts);
    expect(empty.parentElement!.hasAttribute('title')).toBe(false);
  });

  test('after a patch with the same changes and no issues only what it touched is marked again; otherwise everything is', () => {
    const root = sheet(`<span id="kept" data-f="a">1</span><span id="moved" data-f="a">2</span><span id="other" data-f="b">3</span><p id="box"></p>`);
    const el = (id: string) => root.querySelector(`#${id}`)!;
    const marks = new DocumentMarks();
    marks.apply(root, new Set(['a']), [], texts);
    // A patch: one element now shows another path, one is put in anew.
    el('moved').setAttribute('data-f', 'b');
    el('box').innerHTML = '<span id="new" data-f="a">4</span>';
    const touched = { inserted: [el('new')], changed: [el('moved')], blocks: [], repatched: [] };
    // An element the patch did not touch is not looked at: a mark put there by hand stays.
    el('other').classList.add('rk-qe-changed');
    marks.update(root, new Set(['a']), [], texts, touched);
    const changed = () => [...root.querySelectorAll('.rk-qe-changed')].map((mark) => mark.id);
    expect(changed()).toEqual(['kept', 'other', 'new']);
    marks.update(root, new Set(['b']), [], texts, { inserted: [], changed: [], blocks: [], repatched: [] });
    expect(changed()).toEqual(['moved', 'other']);
    marks.update(root, new Set(['b']), [issue('a', 'wrong')], texts, { inserted: [], changed: [], blocks: [], repatched: [] });
    expect([...root.querySelectorAll('.rk-qe-error')].map((mark) => mark.id)).toEqual(['kept', 'new']);
  });

  test('the focused value and the values its formula uses, but not its own twin', () => {
    const root = sheet(`<span id="a" data-d="line.0.total_incl_tax">1</span><span id="b" data-d="line.0.total_incl_tax">1</span>
      <span id="c" data-d="line.0.price_incl_tax">2</span><span id="d" data-f="draft.items.0.quantity">3</span>`);
    markFocus(root, root.querySelector('#a'), ['line.0.price_incl_tax', 'draft.items.0.quantity', 'line.0.total_incl_tax']);
    const classes = ['a', 'b', 'c', 'd'].map((id) => root.querySelector(`#${id}`)!.className);
    expect(classes).toEqual(['rk-qe-focus', '', 'rk-qe-used', 'rk-qe-used']);
    markFocus(root, null, null);
    expect(root.querySelectorAll('.rk-qe-focus, .rk-qe-used')).toHaveLength(0);
  });

  test('the hand tag is a quoted CSS string', () => {
    expect(cssString('a "b" \\ c\nd')).toBe('"a \\"b\\" \\\\ c d"');
  });
});

describe('"+" buttons', () => {
  test('a table body gets a row spanning every column of the first row; lists get an entry', () => {
    const root = sheet(`<table><thead><tr><th colspan="2">a</th><th>b</th><th colspan="3">c</th></tr></thead>
      <tbody data-list="draft.items.0.sheet_parts"><tr data-row="draft.items.0.sheet_parts.0"><td>p</td></tr></tbody></table>
      <ol data-list="draft.questions"></ol><section data-list="draft.items"></section><ul data-list="pricing.materials"></ul>`);
    const onAdd = vi.fn();
    const adds = (list: string) =>
      list === 'draft.items.0.sheet_parts' ? [{ kind: 'blank', label: 'Add a part' }, { kind: 'weighed', label: 'Add by weight' }] : list === 'pricing.materials' ? [] : [{ kind: 'text', label: 'Add' }];
    addListButtons([root], adds, onAdd);
    const cell = root.querySelector('tbody > tr.rk-qe-adds > td')!;
    expect(cell.getAttribute('colspan')).toBe('6');
    expect(Array.from(cell.querySelectorAll('[role="button"]'), (button) => button.textContent)).toEqual(['+Add a part', '+Add by weight']);
    expect(root.querySelector('ol > li.rk-qe-adds')).not.toBeNull();
    expect(root.querySelector('section > div.rk-qe-adds')).not.toBeNull();
    expect(root.querySelector('ul .rk-qe-adds')).toBeNull();
    (cell.querySelectorAll('[role="button"]')[1] as HTMLElement).click();
    expect(onAdd).toHaveBeenCalledWith('draft.items.0.sheet_parts', 'weighed');
    const press = new MouseEvent('mousedown', { cancelable: true, bubbles: true });
    cell.querySelector('[role="button"]')!.dispatchEvent(press);
    expect(press.defaultPrevented).toBe(true);
  });

  test('a button answers Enter and Space, and takes the focus only while its document lets it', () => {
    const root = sheet('<ol data-list="draft.questions"></ol>');
    const onAdd = vi.fn();
    addListButtons([root], () => [{ kind: 'text', label: 'Add' }], onAdd, false);
    const button = root.querySelector<HTMLElement>('.rk-qe-add')!;
    const focusable = () => {
      button.focus();
      const focused = document.activeElement === button;
      button.blur();
      return focused;
    };
    expect(focusable()).toBe(false);
    setAddsTabbable(root, true);
    expect(focusable()).toBe(true);
    setAddsTabbable(root, false);
    expect(focusable()).toBe(false);
    for (const key of ['Enter', ' ', 'a']) button.dispatchEvent(new KeyboardEvent('keydown', { key, cancelable: true, bubbles: true }));
    expect(onAdd).toHaveBeenCalledTimes(2);
  });

  test('a document without lists gets none', () => {
    const root = sheet('<p><span data-f="draft.project">x</span></p>');
    addListButtons([root], () => [{ kind: 'text', label: 'Add' }], vi.fn());
    expect(root.querySelector('.rk-qe-add')).toBeNull();
  });
});

describe('finding values again', () => {
  const html = `
    <section data-item="0"><span id="q0" data-f="draft.items.0.quantity">2</span><span id="p0" data-d="line.0.price_excl_tax">1</span>
      <span id="p0set" data-d="line.0.price_excl_tax" data-set="draft.items.0.price_excl_tax">1</span></section>
    <section data-item="1"><span id="n1" data-f="draft.items.1.name">Box</span><span id="q1" data-f="draft.items.1.quantity">10</span></section>
    <table><tbody><tr data-row="draft.items.0.sheet_parts.0"><td><span id="t" data-f="draft.items.0.sheet_parts.0.thickness_mm">1.5</span></td></tr>
      <tr class="pq-measures"><td><span id="cut" data-f="draft.items.0.sheet_parts.0.cut_m">6</span></td></tr>
      <tr><td id="plain">x</td></tr></tbody></table>
    <span id="shared" data-f="draft.items.0.name draft.items.0.name_copy">A</span><span id="shared2" data-f="draft.items.0.name">A</span>`;

  test('a key names an element by its mark and its place among the same marks', () => {
    const root = sheet(html);
    const byId = (id: string) => root.querySelector(`#${id}`)!;
    expect(focusKeyOf(byId('p0set'))).toEqual({ d: 'line.0.price_excl_tax', nth: 1 });
    expect(focusKeyOf(byId('shared2'))).toEqual({ f: 'draft.items.0.name', nth: 1 });
    expect(focusElement(root, { d: 'line.0.price_excl_tax', nth: 0 })).toBe(byId('p0'));
    // Without nth: the one a typed value sets, else the one in the path's item, else the first.
    expect(focusElement(root, { d: 'line.0.price_excl_tax' })).toBe(byId('p0set'));
    expect(focusElement(root, { f: 'draft.items.1.quantity' })).toBe(byId('q1'));
    expect(focusElement(root, { f: 'draft.items.0.name' })).toBe(byId('shared'));
    expect(placeElement(root, 'draft.items.0.sheet_parts.0')).toBe(root.querySelector('[data-row]'));
    expect(sameFocusKey({ f: 'a' }, { f: 'a', nth: 0 })).toBe(true);
    expect(sameFocusKey({ f: 'a', nth: 1 }, { f: 'a' })).toBe(false);
  });

  test('the next editable value in document order, and none past the last', () => {
    const root = sheet(html);
    const byId = (id: string) => root.querySelector(`#${id}`)!;
    const any = () => true;
    expect(nextEditable(byId('q0'), 1, any)).toBe(byId('n1'));
    expect(nextEditable(byId('n1'), -1, any)).toBe(byId('q0'));
    expect(nextEditable(byId('p0'), 1, any)).toBe(byId('n1'));
    expect(nextEditable(byId('q0'), 1, (el) => el.id === 't')).toBe(byId('t'));
    expect(nextEditable(byId('shared2'), 1, any)).toBeNull();
  });

  test('the row under the pointer: a row of measures stands for its part, other rows for none', () => {
    const root = sheet(html);
    const part = root.querySelector('[data-row]');
    expect(rowUnder(root.querySelector('#t'), null)).toBe(part);
    expect(rowUnder(root.querySelector('#cut'), null)).toBe(part);
    expect(rowUnder(root.querySelector('#plain'), null)).toBeNull();
  });
});
