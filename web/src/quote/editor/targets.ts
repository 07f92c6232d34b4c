// What an annotated element of the engine's documents stands for, and how elements are found
// again after the document was rendered anew: by a row or list path, or by the element's
// `data-f`/`data-d` mark and its position among the elements with the same mark.

/** The paths of a space-separated annotation; null when there are none. */
export function pathsOf(value: string | null | undefined): string[] | null {
  const paths = (value ?? '').split(/\s+/).filter((path) => path !== '');
  return paths.length > 0 ? paths : null;
}

/** What a clicked or focused element of a document stands for. */
export interface EditTarget {
  el: Element;
  /** The input paths the element shows; the first is the one edited. */
  f: string[] | null;
  d: string | null;
  set: string | null;
  formula: string | null;
  computed: string | null;
  incl: boolean;
  hand: boolean;
  pct: boolean;
  /** Inside the internal sheet's block of parameters. */
  params: boolean;
  /** Inside hours set by hand that don't count. */
  ignored: boolean;
  /** The row paths of the closest element with `data-row`. */
  row: string[] | null;
  inputs: string[] | null;
}

const PATH_TEXT = /^[\w.]+$/;

/**
 * The element that carries a figure's formula: the figure itself, or, for a figure the document
 * shows more than once, its first element, which alone carries it.
 */
function explainedBy(el: Element): Element {
  const d = el.getAttribute('data-d');
  if (el.hasAttribute('data-formula') || !d || !PATH_TEXT.test(d)) return el;
  return (el.getRootNode() as ParentNode).querySelector(`[data-d="${d}"][data-formula]`) ?? el;
}

export function targetOf(el: Element): EditTarget {
  const explained = explainedBy(el);
  return {
    el,
    f: pathsOf(el.getAttribute('data-f')),
    d: el.getAttribute('data-d') || null,
    set: el.getAttribute('data-set') || null,
    formula: explained.getAttribute('data-formula') || null,
    computed: el.hasAttribute('data-computed') ? el.getAttribute('data-computed') : null,
    incl: el.hasAttribute('data-incl'),
    hand: el.hasAttribute('data-hand'),
    pct: el.hasAttribute('data-pct'),
    params: el.closest('.pq-params') !== null,
    ignored: el.closest('.pq-ignored') !== null,
    row: pathsOf(el.closest('[data-row]')?.getAttribute('data-row')),
    inputs: pathsOf(explained.getAttribute('data-inputs')),
  };
}

/** An element to find again: a row or list by its path, or a value by its mark and position. */
export interface FocusKey {
  place?: string;
  f?: string;
  d?: string;
  nth?: number;
}

export function sameFocusKey(a: FocusKey, b: FocusKey): boolean {
  return a.f === b.f && a.d === b.d && a.place === b.place && (a.nth ?? 0) === (b.nth ?? 0);
}

type Root = ParentNode;

const rootOf = (el: Element): Root => el.getRootNode() as Root;

/** Every element carrying the key's value mark, in document order. */
export function focusCandidates(root: Root, key: FocusKey): Element[] {
  if (key.f === undefined && key.d === undefined) return [];
  return Array.from(root.querySelectorAll('[data-f], [data-d]')).filter((el) => {
    if (key.f !== undefined) {
      const f = el.getAttribute('data-f');
      if (f !== null && (f === key.f || (pathsOf(f) ?? []).includes(key.f))) return true;
    }
    return key.d !== undefined && el.getAttribute('data-d') === key.d;
  });
}

/** The key of an element: its `data-f` text (else its `data-d`) and its place among the same. */
export function focusKeyOf(el: Element): FocusKey {
  const f = el.getAttribute('data-f');
  const key: FocusKey = f ? { f } : { d: el.getAttribute('data-d') ?? '' };
  const nth = focusCandidates(rootOf(el), key).indexOf(el);
  return { ...key, nth: nth < 0 ? 0 : nth };
}

const ITEM_OF_PATH = /^(?:draft\.items|line)\.(0|[1-9]\d*)(?:\.|$)/;

/**
 * The value element a key names: the nth candidate; without nth the one a typed value would set
 * (`data-set`), else the one inside the card or row of the path's item, else the first.
 */
export function focusElement(root: Root, key: FocusKey): Element | null {
  const candidates = focusCandidates(root, key);
  if (key.nth !== undefined) return candidates[key.nth] ?? null;
  const withSet = candidates.find((el) => el.hasAttribute('data-set'));
  if (withSet) return withSet;
  const item = ITEM_OF_PATH.exec(key.f ?? key.d ?? '')?.[1];
  if (item !== undefined) {
    const inItem = candidates.find((el) => el.closest(`[data-item="${item}"]`) !== null);
    if (inItem) return inItem;
  }
  return candidates[0] ?? null;
}

/** The first row standing for the path, else the first list rendering it. */
export function placeElement(root: Root, place: string): Element | null {
  const holds = (attribute: string) =>
    Array.from(root.querySelectorAll(`[${attribute}]`)).find((el) => (pathsOf(el.getAttribute(attribute)) ?? []).includes(place));
  return holds('data-row') ?? holds('data-list') ?? null;
}

/** The element a key names, whichever kind of key it is. */
export function keyElement(root: Root, key: FocusKey): Element | null {
  return key.place !== undefined ? placeElement(root, key.place) : focusElement(root, key);
}

/** The next (step +1) or previous (−1) element with `data-f` of the same root that passes the test. */
export function nextEditable(el: Element, step: 1 | -1, test: (candidate: Element) => boolean): Element | null {
  const side = step > 0 ? Node.DOCUMENT_POSITION_FOLLOWING : Node.DOCUMENT_POSITION_PRECEDING;
  const all = Array.from(rootOf(el).querySelectorAll('[data-f]')).filter(
    (candidate) => candidate !== el && (el.compareDocumentPosition(candidate) & side) !== 0,
  );
  if (step < 0) all.reverse();
  return all.find(test) ?? null;
}

/**
 * The row under the pointer: walking up from its element, the first with `data-row`; a row of
 * measures stands for the part row above it; other table rows and list entries, and the layer,
 * stand for none.
 */
export function rowUnder(start: Element | null, layer: Element | null): Element | null {
  for (let el = start; el; el = el.parentElement) {
    if (el === layer) return null;
    if (el.hasAttribute('data-row')) return el;
    if (el.localName === 'tr' && el.classList.contains('pq-measures')) {
      const previous = el.previousElementSibling;
      return previous?.hasAttribute('data-row') ? previous : null;
    }
    if (el.localName === 'tr' || el.localName === 'li') return null;
  }
  return null;
}
