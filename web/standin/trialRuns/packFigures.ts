// The figures of a pack that follow from its parts: the counted pieces and mass, and the sheet
// estimate (per grade and thickness, the area of the flat blanks and the sheets it takes). The
// pack run writes them from its parts, and a revision writes them again from its revised parts.
import type { Row } from '../db';

/** The sheet the estimate counts in, when the pack names none. */
export const DEFAULT_SHEET: readonly [number, number] = [1250, 2500];

const round = (value: number, decimals: number) => Number(value.toFixed(decimals));
const amount = (value: unknown): number => (typeof value === 'number' && Number.isFinite(value) && value > 0 ? value : 0);

/** A part's flat blank in mm² and its mass per piece in kg, each 0 when the part does not give it. */
function flatOf(part: Row): { area: number; mass: number } {
  const flat = typeof part.flat === 'object' && part.flat !== null ? (part.flat as Row) : {};
  const size = Array.isArray(flat.size) ? flat.size : [];
  return { area: amount(size[0]) * amount(size[1]), mass: amount(flat.mass_kg) };
}

export function totalsOf(parts: readonly Row[]): { pieces: number; mass_kg: number } {
  return {
    pieces: parts.reduce((sum, part) => sum + amount(part.quantity), 0),
    mass_kg: round(parts.reduce((sum, part) => sum + flatOf(part).mass * amount(part.quantity), 0), 2),
  };
}

export function stockOf(parts: readonly Row[], sheet: readonly [number, number] = DEFAULT_SHEET) {
  const sheets = new Map<string, Row[]>();
  for (const part of parts) {
    const key = `${String(part.material)}|${String(part.thickness)}`;
    sheets.set(key, [...(sheets.get(key) ?? []), part]);
  }
  return [...sheets.values()].map((same) => {
    const area = same.reduce((sum, part) => sum + (flatOf(part).area * amount(part.quantity)) / 1e6, 0);
    return {
      material: same[0]!.material,
      thickness: same[0]!.thickness,
      pieces: same.reduce((sum, part) => sum + amount(part.quantity), 0),
      area_m2: round(area, 3),
      sheet: [...sheet],
      sheets: Math.max(1, Math.ceil(area / ((sheet[0] * sheet[1]) / 1e6))),
    };
  });
}

/** The sheet a pack's estimate already counts in, else the default. */
export function sheetOfStock(stock: unknown): readonly [number, number] {
  const first = Array.isArray(stock) ? (stock[0] as Row | undefined) : undefined;
  const sheet = first && Array.isArray(first.sheet) ? first.sheet : [];
  return amount(sheet[0]) > 0 && amount(sheet[1]) > 0 ? [sheet[0] as number, sheet[1] as number] : DEFAULT_SHEET;
}
