// How the text editor shows a value and reads what was typed, and how large its box is.
import { parseNumber, type FieldKind } from '../fields';
import type { Box } from './layer';

const round6 = (x: number) => Math.round(x * 1e6) / 1e6;

/** The text a value starts as: a percentage × 100, nothing for an absent value. */
export function seedText(kind: FieldKind, seed: unknown): string {
  if (seed === undefined || seed === null) return '';
  if (kind === 'percent' && typeof seed === 'number') return String(round6(seed * 100));
  return typeof seed === 'string' ? seed : String(seed);
}

export type TypedValue = { value: unknown } | { notNumber: true };

/** What a typed text stands for: a number (a percentage as its fraction), or the trimmed text. */
export function readTyped(kind: FieldKind, text: string): TypedValue {
  if (kind === 'number' || kind === 'percent') {
    const number = parseNumber(text, kind === 'percent');
    if (number === null) return { notNumber: true };
    if (number === undefined) return { value: undefined };
    return { value: kind === 'percent' ? round6(number / 100) : number };
  }
  return { value: text.trim() };
}

/**
 * The text editor's box over an anchor of font size s (layer coordinates). A one-line box of a
 * value in a table cell stays inside that cell (`cell`), so that it never covers the values
 * beside it; it is never narrower than the value itself.
 */
export function textBox(kind: FieldKind, anchor: Box, s: number, cell?: Box): Box {
  const numeric = kind === 'number' || kind === 'percent';
  const width = Math.max(anchor.width + 8, s * (numeric ? 4.5 : kind === 'lines' ? 16 : 10));
  const height = Math.max(anchor.height + 4, s * (kind === 'lines' ? 4.5 : 1.7));
  const left = numeric ? anchor.left + anchor.width + 4 - width : anchor.left - 4;
  const top = anchor.top + anchor.height / 2 - height / 2;
  if (!cell || kind === 'lines') return { left, top, width, height };
  const from = Math.max(left, Math.min(cell.left, anchor.left));
  const to = Math.min(left + width, Math.max(cell.left + cell.width, anchor.left + anchor.width));
  return { left: from, top, width: to - from, height };
}
