// The change list's entries of a pack compare: a title per changed id, and per changed field its
// label with the two values where they print, the other fields' labels on one line.
import type { ChangeEntry, ChangeLine } from '../compare';
import type { Translate } from '../data/jobModel';
import { outsideText } from '../i18n/outsideText';
import type { PackVersionRead } from './packChain';
import type { PackCompareEntry } from './packDiff';
import { statusLabel } from './packVocabulary';

function objectOf(version: PackVersionRead, id: string): { sheet: boolean; object: Record<string, unknown> } | null {
  const part = version.pack.parts.find((p) => p.id === id);
  if (part) return { sheet: true, object: part };
  const other = version.pack.others.find((o) => o.id === id);
  return other ? { sheet: false, object: other } : null;
}

/** A field's value as one line of text; null where it does not print (lists, objects) or the id is absent. */
export function fieldValueText(t: Translate, version: PackVersionRead, id: string, field: string): string | null {
  const found = objectOf(version, id);
  if (!found) return null;
  const value = found.object[field];
  if (field === 'kind') return found.sheet ? t('compare.sheetPart') : typeof value === 'string' ? statusLabel(t, value) : null;
  if (field === 'status' && typeof value === 'string') return statusLabel(t, value);
  if (value === undefined || value === null) return '';
  if (typeof value === 'string' || typeof value === 'number' || typeof value === 'boolean') return String(value);
  return null;
}

export function fieldLabel(t: Translate, field: string): string {
  return outsideText(t, 'compare.packField', field);
}

/** One change list entry of a compare entry between the older `a` and the newer `b`. */
export function changeEntryOf(t: Translate, entry: PackCompareEntry, a: PackVersionRead, b: PackVersionRead, labelOf: (versionId: string) => string | undefined): ChangeEntry {
  const name = [b, a].map((version) => objectOf(version, entry.id)?.object.name).find((value) => typeof value === 'string' && value !== '') as string | undefined;
  const lines: ChangeLine[] = [];
  if (entry.kind === 'changed') {
    const plain: string[] = [];
    for (const field of entry.fields) {
      const label = fieldLabel(t, field);
      const before = fieldValueText(t, a, entry.id, field);
      const after = fieldValueText(t, b, entry.id, field);
      if (before !== null && after !== null) lines.push({ kind: 'value', label, before, after });
      else plain.push(label);
    }
    if (plain.length > 0) lines.push({ kind: 'text', text: plain.join(' · ') });
    if (entry.flat) lines.push({ kind: 'text', text: t('compare.flatChanged') });
  }
  const madeBy = entry.madeBy === undefined ? undefined : labelOf(entry.madeBy);
  return { title: name ? `${entry.id} ${name}` : entry.id, tag: entry.kind, ...(madeBy ? { madeBy } : {}), lines };
}
