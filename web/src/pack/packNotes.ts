// Which of the pack's notes belong to one part, and what a part asks of the customer and the shop.
import type { PackDocument, PackNote, PackPart } from './packDocument';
import { isChineseLocale, isInformational } from './packVocabulary';

export interface SplitNotes {
  /** Per part id, the notes on that part with their "<id>: " prefix cut off. */
  byPart: Map<string, PackNote[]>;
  /** Notes of the whole pack, in file order. */
  general: PackNote[];
}

/**
 * A note belongs to a part when its text starts with the part's id and the pack's separator
 * ("：" in a Chinese pack, ": " otherwise). Longer ids are tried first, so with parts P-1 and
 * P-10 the note "P-10: …" goes to P-10.
 */
export function splitPackNotes(pack: PackDocument): SplitNotes {
  const separator = isChineseLocale(pack.locale) ? '\uff1a' : ': ';
  const prefixes = pack.parts.map((part) => part.id + separator).sort((a, b) => b.length - a.length);
  const byPart = new Map<string, PackNote[]>();
  const general: PackNote[] = [];
  for (const note of pack.notes) {
    const prefix = prefixes.find((p) => note.text.startsWith(p));
    if (prefix === undefined) {
      general.push(note);
      continue;
    }
    const id = prefix.slice(0, -separator.length);
    const list = byPart.get(id) ?? [];
    list.push({ ...note, text: note.text.slice(prefix.length) });
    byPart.set(id, list);
  }
  return { byPart, general };
}

export interface ReviewCounts {
  customer: number;
  shop: number;
}

/**
 * What is open on a part: findings and notes for the customer, and findings for the shop that
 * are more than information. A part the agent found in order counts nothing.
 */
export function reviewCounts(part: PackPart, notes: readonly PackNote[]): ReviewCounts {
  if (part.status === 'ok') return { customer: 0, shop: 0 };
  const customer = [...part.findings, ...notes].filter((item) => item.level === 'customer').length;
  const shop = part.findings.filter((finding) => finding.level === 'shop' && !isInformational(finding.code)).length;
  return { customer, shop };
}
