// What a rendered quotation document prints at a path, read from its annotations.
import type { SanitizedDocument } from '../../viewers/sanitizeHtml';
import { pathsOf } from '../editor/targets';

const maps = new WeakMap<SanitizedDocument, Map<string, string>>();
const percents = new WeakMap<SanitizedDocument, Set<string>>();

/** What an element shows: an image's address, else its trimmed text. */
export function shownText(element: Element): string {
  return element.tagName === 'IMG' ? (element.getAttribute('src') ?? '') : (element.textContent ?? '').trim();
}

/** The paths an element carries: its `data-f` paths in order, then its `data-d`. */
export function elementPaths(element: Element): string[] {
  const paths = [...(pathsOf(element.getAttribute('data-f')) ?? [])];
  const derived = element.getAttribute('data-d');
  if (derived) paths.push(derived);
  return paths;
}

function printedMap(doc: SanitizedDocument): Map<string, string> {
  let map = maps.get(doc);
  if (map) return map;
  map = new Map();
  for (const element of doc.body.querySelectorAll('[data-f], [data-d]')) {
    for (const path of elementPaths(element)) if (!map.has(path)) map.set(path, shownText(element));
  }
  maps.set(doc, map);
  return map;
}

export type PrintedLookup = (path: string) => string | undefined;

/** The text a path shows in the first document that has it. */
export function printedLookup(a: SanitizedDocument | null | undefined, b: SanitizedDocument | null | undefined): PrintedLookup {
  const first = a ? printedMap(a) : null;
  const second = b ? printedMap(b) : null;
  return (path) => first?.get(path) ?? second?.get(path);
}

function percentSet(doc: SanitizedDocument): Set<string> {
  let set = percents.get(doc);
  if (set) return set;
  set = new Set();
  for (const element of doc.body.querySelectorAll('[data-pct]')) for (const path of elementPaths(element)) set.add(path);
  percents.set(doc, set);
  return set;
}

/** Whether any of the documents shows a path as a percentage. */
export function percentLookup(docs: readonly (SanitizedDocument | null | undefined)[]): (path: string) => boolean {
  const sets = docs.filter((doc): doc is SanitizedDocument => Boolean(doc)).map(percentSet);
  return (path) => sets.some((set) => set.has(path));
}
