// Lists that the library editors take as typed text (aliases, sheet sizes), and the small value
// readers the tidy rules share.

/** Typed alias lists are separated by ASCII or full-width commas and semicolons; 、 is part of a name. */
const ALIAS_SEPARATORS = /[,，;；]/u;
/** Sheet sizes also take the enumeration comma between pairs. */
const SIZE_SEPARATORS = /[,，;；、]/u;
const NUMBER = String.raw`(\d+(?:\.\d+)?|\.\d+)`;
const SIZE_PAIR = new RegExp(String.raw`^${NUMBER}\s*[xX×*]\s*${NUMBER}$`, 'u');

/** The aliases of a typed text: trimmed, blanks and repeats dropped. */
export function parseAliases(text: string): string[] {
  return uniqueTexts(text.split(ALIAS_SEPARATORS));
}

/** Trimmed, without blanks and repeats, in their first order. */
export function uniqueTexts(texts: readonly unknown[]): string[] {
  const kept: string[] = [];
  for (const item of texts) {
    const trimmed = typeof item === 'string' ? item.trim() : '';
    if (trimmed !== '' && !kept.includes(trimmed)) kept.push(trimmed);
  }
  return kept;
}

/** Stored aliases as the editors show them for typing. */
export function aliasesText(aliases: unknown): string {
  return Array.isArray(aliases) ? aliases.filter((alias) => typeof alias === 'string').join(', ') : '';
}

/**
 * The [width, length] pairs of a typed text such as "1250 × 2500, 1500*3000". A piece that is not
 * such a pair makes the whole text unreadable: an empty list, which the sheet rules report.
 */
export function parseSizes(text: string): [number, number][] {
  const pairs: [number, number][] = [];
  for (const piece of text.split(SIZE_SEPARATORS)) {
    const trimmed = piece.trim();
    if (trimmed === '') continue;
    const match = SIZE_PAIR.exec(trimmed);
    if (!match) return [];
    pairs.push([Number(match[1]), Number(match[2])]);
  }
  return pairs;
}

/** Stored sizes as the editors show them for typing. */
export function sizesText(sizes: unknown): string {
  if (!Array.isArray(sizes)) return '';
  return sizes
    .filter((pair): pair is unknown[] => Array.isArray(pair) && pair.length === 2)
    .map(([width, length]) => `${String(width)} × ${String(length)}`)
    .join(', ');
}

/** A stored text, or empty for anything else. */
export const textOf = (value: unknown): string => (typeof value === 'string' ? value : '');

/** A stored finite number, or absent for anything else. */
export const numberOf = (value: unknown): number | undefined => (typeof value === 'number' && Number.isFinite(value) ? value : undefined);

export const isFiniteNumber = (value: unknown): value is number => typeof value === 'number' && Number.isFinite(value);

/** True for a number within min..max, both included. */
export const within = (value: unknown, min: number, max: number): boolean => isFiniteNumber(value) && value >= min && value <= max;

/** True for a number above min and at most max. */
export const aboveUpTo = (value: unknown, min: number, max: number): boolean => isFiniteNumber(value) && value > min && value <= max;

/** Length in characters (code points), as every text limit counts. */
export const characters = (text: string): number => Array.from(text).length;

/** A number as the read-only tables show it: at most four decimals; empty when absent. */
export function shownNumber(value: unknown): string {
  return isFiniteNumber(value) ? String(Math.round(value * 10000) / 10000) : '';
}
