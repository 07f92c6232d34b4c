// Equality keys of a pack's entries, for telling whether a part stayed the same between versions.
import { canonicalKey } from '../data/canonicalKey';
import { isPlainObject, type Fields } from '../data/plainObject';

export interface PackEntry {
  /** The `canonicalKey` of the whole part object. */
  json: string;
  /** The part's flat pattern (`files.dxf`), or null. */
  flat: string | null;
}

/** Part id → its entry, the first part of an id winning; null when the text holds no parts list. */
export function packEntries(text: string): Map<string, PackEntry> | null {
  return entriesById(text, 'parts', (part) => {
    const files = part.files;
    return { json: canonicalKey(part), flat: isPlainObject(files) && typeof files.dxf === 'string' ? files.dxf : null };
  });
}

/** Id → the `canonicalKey` of each of the pack's other objects, the first of an id winning; null when the text holds no others list. */
export function otherEntries(text: string): Map<string, string> | null {
  return entriesById(text, 'others', canonicalKey);
}

/** The entries of the objects with a text id in the document's list `member`; later objects of a seen id and anything else are skipped. */
function entriesById<T>(text: string, member: 'parts' | 'others', entryOf: (element: Fields) => T): Map<string, T> | null {
  let document: unknown;
  try {
    document = JSON.parse(text.startsWith('\ufeff') ? text.slice(1) : text);
  } catch {
    return null;
  }
  if (!isPlainObject(document)) return null;
  const list = document[member];
  if (!Array.isArray(list)) return null;
  const entries = new Map<string, T>();
  for (const element of list) {
    if (!isPlainObject(element) || typeof element.id !== 'string' || entries.has(element.id)) continue;
    entries.set(element.id, entryOf(element));
  }
  return entries;
}
