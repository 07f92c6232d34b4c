// Equality keys of a pack's entries, for telling whether a part stayed the same between versions.
import { isPlainObject } from './plainObject';

export interface PackEntry {
  /** The `canonicalKey` of the whole part object. */
  json: string;
  /** The part's flat pattern (`files.dxf`), or null. */
  flat: string | null;
}

/** The equality key of a JSON value: members in code-unit order, no white space. */
export function canonicalKey(value: unknown): string {
  if (Array.isArray(value)) return `[${value.map(canonicalKey).join(',')}]`;
  if (isPlainObject(value)) {
    const keys = Object.keys(value).sort((a, b) => (a < b ? -1 : a > b ? 1 : 0));
    return `{${keys.map((key) => `${JSON.stringify(key)}:${canonicalKey(value[key])}`).join(',')}}`;
  }
  return JSON.stringify(value) ?? 'null';
}

/** Part id → its entry, the first part of an id winning; null when the text holds no parts list. */
export function packEntries(text: string): Map<string, PackEntry> | null {
  let document: unknown;
  try {
    document = JSON.parse(text.startsWith('\ufeff') ? text.slice(1) : text);
  } catch {
    return null;
  }
  if (!isPlainObject(document) || !Array.isArray(document.parts)) return null;
  const entries = new Map<string, PackEntry>();
  for (const part of document.parts) {
    if (!isPlainObject(part) || typeof part.id !== 'string' || entries.has(part.id)) continue;
    const files = part.files;
    const flat = isPlainObject(files) && typeof files.dxf === 'string' ? files.dxf : null;
    entries.set(part.id, { json: canonicalKey(part), flat });
  }
  return entries;
}
