// Random chains of edits, each document patched into what the previous patch mounted, by the
// editor's own mount and patch, compared node for node with the same document sanitised whole.
// A seed that once broke the patch stays below as a fixed case. Each document is cut as the
// editor cuts it, from the engine's pieces, and that cut must be the cut of its whole text.
import { readdirSync } from 'node:fs';
import { join } from 'node:path';
import { describe, expect, test } from 'vitest';
import { fixtureDoc, quoteEngine } from '../../../tests/quoteEngine';
import { mountShadowDocument } from '../../viewers/mountShadowDocument';
import { sanitizeHtml } from '../../viewers/sanitizeHtml';
import { answeredPieces, previewQuotation } from '../engine';
import type { Doc, Item } from '../records';
import { showDocument, type Mounted } from './EditableDocument';
import { EDITOR_CSS } from './editorCss';
import { LAYER_CLASS } from './layer';
import { addListButtons } from './marks';
import { splitBlocks, splitDocument } from './documentBlocks';

type Sheet = 'client_html' | 'internal_html';
const SHEETS: readonly Sheet[] = ['client_html', 'internal_html'];

// The engine's fixtures it refuses to read are no documents to edit.
const FIXTURES = readdirSync(join(import.meta.dirname, '../../../../quote/tests/fixtures')).filter((name) => name.endsWith('.json') && !name.startsWith('unreadable-'));

const html = (doc: Doc, sheet: Sheet) =>
  previewQuotation(quoteEngine, doc, 'QT-1', '2025-03-01', 'en', true, sheet === 'client_html' ? 'client' : 'internal')[sheet] ?? '';

/** A small deterministic generator (mulberry32), so a seed names one chain for good. */
function random(seed: number) {
  let state = seed >>> 0;
  const next = () => {
    state = (state + 0x6d2b79f5) >>> 0;
    let t = state;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
  const below = (n: number) => Math.floor(next() * n);
  return { below, pick: <T>(list: readonly T[]): T => list[below(list.length)]! };
}
type Random = ReturnType<typeof random>;

const NEW_ITEM: Item = { name: 'Bracket', quantity: 4, sheet_parts: [{ name: 'Plate', material: 'SUS304', thickness_mm: 2, length_mm: 200, width_mm: 100, qty: 1 }] };

const itemsOf = (doc: Doc) => (doc.draft.items ??= []);

/** Each edit changes the document in place; the names say what a chain did when it fails. */
const EDITS: Record<string, (doc: Doc, r: Random) => void> = {
  quantity: (doc, r) => {
    const items = itemsOf(doc);
    if (items.length) r.pick(items).quantity = 1 + r.below(50);
  },
  itemAdded: (doc, r) => {
    const items = itemsOf(doc);
    items.splice(r.below(items.length + 1), 0, structuredClone(items.length && r.below(2) ? r.pick(items) : NEW_ITEM));
  },
  itemRemoved: (doc, r) => {
    const items = itemsOf(doc);
    if (items.length) items.splice(r.below(items.length), 1);
  },
  itemsReordered: (doc, r) => {
    const items = itemsOf(doc);
    if (items.length < 2) return;
    const [from, to] = [r.below(items.length), r.below(items.length)];
    items.splice(to, 0, items.splice(from, 1)[0]!);
  },
  riskAdded: (doc, r) => {
    const items = itemsOf(doc);
    if (items.length) (r.pick(items).risks ??= []).push({ level: r.pick(['low', 'medium', 'high']), note: `risk ${r.below(100)}` });
  },
  riskRemoved: (doc, r) => {
    const items = itemsOf(doc);
    if (items.length) r.pick(items).risks?.pop();
  },
  confirmed: (doc, r) => {
    const items = itemsOf(doc);
    if (!items.length) return;
    const item = r.pick(items);
    if (item.confirm?.length && r.below(2)) item.confirm.pop();
    else (item.confirm ??= []).push(`check ${r.below(100)}`);
  },
  handPrice: (doc, r) => {
    const items = itemsOf(doc);
    if (!items.length) return;
    const item = r.pick(items);
    if (item.price_excl_tax !== undefined && r.below(2)) delete item.price_excl_tax;
    else item.price_excl_tax = 10 + r.below(5000);
  },
  handHours: (doc, r) => {
    const parts = itemsOf(doc).flatMap((item) => item.sheet_parts ?? []);
    if (parts.length) r.pick(parts).hand_cut_hours = r.below(4) / 2;
  },
  listEmptied: (doc, r) => {
    const items = itemsOf(doc);
    const lists: (() => void)[] = [() => (doc.draft.items = []), () => (doc.draft.client_notes = []), () => (doc.draft.assumptions = [])];
    if (items.length) {
      const item = r.pick(items);
      lists.push(() => (item.risks = []), () => (item.confirm = []), () => (item.sheet_parts = []), () => (item.processes = []));
    }
    r.pick(lists)();
  },
  vat: (doc, r) => {
    doc.pricing = { ...doc.pricing, vat_rate: r.pick([0, 0.06, 0.13]) };
  },
  notes: (doc, r) => {
    const items = itemsOf(doc);
    if (items.length && r.below(2)) r.pick(items).remarks = `remark ${r.below(100)}`;
    else (doc.draft.client_notes ??= []).push(`note ${r.below(100)}`);
  },
};
const EDIT_NAMES = Object.keys(EDITS);

/** A fresh host for each chain: the editor mounts into its shadow root. */
const shadowHost = () => document.body.appendChild(document.createElement('div'));

/** A document put on screen by the editor's own code: patched into what is shown, or mounted afresh where the patch steps aside. */
const patch = (host: HTMLElement, shown: Mounted | null, text: string): Mounted => showDocument(host, shown, answeredPieces(text) ?? text, 'en', document).next;

/** The document cut as the editor cuts it: from the engine's pieces when it is one of its answers. */
const splitOf = (text: string) => splitDocument(answeredPieces(text) ?? text);

/** What the desk shows, the editor's layer last, as a box to compare node for node. */
function onScreen(shown: Mounted): HTMLElement {
  const box = document.createElement('div');
  for (const child of shown.desk.childNodes) box.appendChild(child.cloneNode(true));
  return box;
}

/** The style texts a shadow root applies, as sheets or as elements. */
const stylesOf = (root: ShadowRoot) =>
  (root.adoptedStyleSheets?.length ?? 0) > 0
    ? root.adoptedStyleSheets.map((sheet) => [...sheet.cssRules].map((rule) => rule.cssText).join('\n'))
    : [...root.querySelectorAll('style')].map((style) => style.textContent);

/** The document sanitised whole: its nodes with an empty layer last, and the styles its shadow root would apply. */
function whole(text: string): { box: HTMLElement; styles: string[] } {
  const clean = sanitizeHtml(text);
  const reference = document.createElement('div');
  mountShadowDocument(reference, clean, EDITOR_CSS);
  const box = document.createElement('div');
  box.appendChild(clean.body);
  const layer = document.createElement('div');
  layer.className = LAYER_CLASS;
  box.appendChild(layer);
  return { box, styles: stylesOf(reference.shadowRoot!) };
}

/**
 * Runs one chain, of `steps` random edits or of the edits named; answers the edits done up to
 * the first step whose patch differs from the whole document, or null.
 */
function firstMismatch(fixture: string, sheet: Sheet, seed: number, steps: number | readonly ((doc: Doc) => void)[]): string | null {
  const host = shadowHost();
  try {
    return chainMismatch(host, fixture, sheet, seed, steps);
  } finally {
    host.remove();
  }
}

function chainMismatch(host: HTMLElement, fixture: string, sheet: Sheet, seed: number, steps: number | readonly ((doc: Doc) => void)[]): string | null {
  const r = random(seed);
  const doc = fixtureDoc(fixture);
  let text = html(doc, sheet);
  let shown = patch(host, null, text);
  const done: string[] = [];
  const count = typeof steps === 'number' ? steps : steps.length;
  for (let step = 0; step < count; step += 1) {
    const name = typeof steps === 'number' ? r.pick(EDIT_NAMES) : `edit ${step + 1}`;
    if (typeof steps === 'number') EDITS[name]!(doc, r);
    else steps[step]!(doc);
    done.push(name);
    text = html(doc, sheet);
    // The engine's pieces stand for its text: cut apart, they cut as the text does.
    const pieces = answeredPieces(text);
    if (pieces ? pieces.pieces.join('') !== text : splitBlocks(text) !== null) return `${done.join(', ')}: the pieces are not the answer's text`;
    if (JSON.stringify(splitOf(text)) !== JSON.stringify(splitBlocks(text))) return `${done.join(', ')}: cut apart otherwise than its text`;
    const next = patchedAs(host, shown, text);
    if (typeof next === 'string') return `${done.join(', ')}: ${next}`;
    shown = next;
  }
  return null;
}

/** The next document patched into what is shown: what is mounted then, or how it differs from the document sanitised whole. */
function patchedAs(host: HTMLElement, shown: Mounted, text: string): Mounted | string {
  let next: Mounted;
  try {
    next = patch(host, shown, text);
  } catch (error) {
    return `threw ${String(error)}`;
  }
  const expected = whole(text);
  if (!onScreen(next).isEqualNode(expected.box)) return 'differs';
  if (JSON.stringify(stylesOf(next.root)) !== JSON.stringify(expected.styles)) return 'its styles differ';
  // What is mounted is what is on screen.
  if (!next.desk.isConnected || next.root !== host.shadowRoot) return 'the mount is off screen';
  if (next.blocks && !next.blocks.blocks.every((block) => next.desk.contains(block.el))) return 'a block is off screen';
  return next;
}

const STEPS = 10;
const SEEDS = [11, 12];
// jsdom sanitises a large document slowly; the limit only keeps a hung chain from hanging the run.
const TIMEOUT = 300_000;

const renders = (fixture: string) => html(fixtureDoc(fixture), 'client_html') !== '';
const RENDERED = FIXTURES.filter(renders);

describe('random chains of edits patched into the mounted document', () => {
  test('the fixtures that render include those with items, risks and none', () => {
    expect(RENDERED).toEqual(expect.arrayContaining(['cabinet.json', 'pricing-golden.json', 'empty-draft.json']));
  });

  test("the first risk of a quotation without any, then the part's name", () => {
    const part = (doc: Doc) => doc.draft.items![0]!.sheet_parts![0]!;
    const edits = [(doc: Doc) => (doc.draft.items![0]!.risks = [{ level: 'high', note: 'thin wall' }]), (doc: Doc) => (part(doc).name = 'Side panel'), (doc: Doc) => (part(doc).name = 'Lid')];
    expect(firstMismatch('pricing-golden.json', 'internal_html', 0, edits)).toBeNull();
  }, TIMEOUT);

  // Chains that broke the patch. An item block inside a subtree the patch put in whole (the
  // cost sheet's risk table, which appears with the first risk; a hand tag's new cell) was never
  // shown, an empty slot stayed, and the next patch of the same outline crashed.
  test.each([
    ['pricing-golden.json', 'internal_html', 1],
    ['pricing-golden.json', 'internal_html', 5],
    ['pricing-bad-rates.json', 'internal_html', 1],
    ['pricing-bad-rates.json', 'internal_html', 3],
    ['pricing-negative-half.json', 'internal_html', 1],
    ['workbook.json', 'internal_html', 2],
  ] as const)('%s %s, seed %i', (fixture, sheet, seed) => {
    expect(firstMismatch(fixture, sheet, seed, STEPS)).toBeNull();
  }, TIMEOUT);

  // Where the patch steps aside (other styles, a document that no longer comes apart into its
  // blocks or now does), the document is mounted afresh: what was mounted before must not stay.
  test.each([
    ['cut into blocks, its styles changed', 'pricing-golden.json', 'pricing-golden.json', true],
    ['without blocks, its styles changed', 'empty-draft.json', 'empty-draft.json', true],
    ['without blocks, then with them', 'empty-draft.json', 'pricing-golden.json', false],
    ['with blocks, then without them', 'pricing-golden.json', 'empty-draft.json', false],
  ] as const)('a document %s is mounted afresh', (_, from, to, restyled) => {
    const first = html(fixtureDoc(from), 'client_html');
    const plain = html(fixtureDoc(to), 'client_html');
    const next = restyled ? plain.replace('</style>', '.rk-restyled { color: red; }</style>') : plain;
    expect(next).not.toBe(first);
    const host = shadowHost();
    try {
      const shown = patch(host, null, first);
      const patched = patchedAs(host, shown, next);
      expect(typeof patched === 'string' ? patched : null).toBeNull();
    } finally {
      host.remove();
    }
  });

  test('a change of language takes the "+" buttons of the old one off, for the whole document to get new ones', () => {
    const text = html(fixtureDoc('pricing-golden.json'), 'client_html');
    const host = shadowHost();
    try {
      const shown = patch(host, null, text);
      addListButtons([shown.desk], () => [{ kind: 'row', label: 'Add' }], () => {});
      expect(shown.desk.querySelectorAll('.rk-qe-adds').length).toBeGreaterThan(0);
      const { next, touched } = showDocument(host, shown, text, 'zh-CN', document);
      expect(touched).toBeNull();
      expect(next.desk.querySelectorAll('.rk-qe-adds')).toHaveLength(0);
    } finally {
      host.remove();
    }
  });

  test.each(RENDERED.flatMap((fixture) => SHEETS.map((sheet) => [fixture, sheet] as const)))('%s %s', (fixture, sheet) => {
    for (const seed of SEEDS) expect(firstMismatch(fixture, sheet, seed, STEPS), `seed ${seed}`).toBeNull();
  }, TIMEOUT);
});
