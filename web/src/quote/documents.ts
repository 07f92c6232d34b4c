// A saved quotation turned back into an editable document, and the materials of sheet parts.
import { deepCopy } from './paths';
import type { Doc, Item, Pricing, Quote, SheetPart } from './records';

/**
 * The editable document of a saved quotation. The process lines the engine added are dropped; it
 * adds them again when pricing. A file written before the pricing was stored gives a pricing made
 * of its rates, supplier and terms.
 */
export function docFromQuote(quote: Quote): Doc {
  const pricing: Pricing = quote.pricing ?? {
    validity_days: 30,
    ...quote.rates,
    supplier: quote.supplier,
    terms: quote.terms,
  };
  const doc = deepCopy({ draft: quote.draft, pricing });
  for (const item of doc.draft.items ?? []) {
    if (Array.isArray(item.processes)) item.processes = item.processes.filter((line) => line.computed !== true);
  }
  return doc;
}

export interface CustomMaterial {
  price_per_kg?: number;
  density?: number;
}

const given = (value: number | null | undefined): value is number => typeof value === 'number';

/** The grades that sheet parts name outside the library, with the part's own price and density. */
export function customMaterials(items: readonly Item[], libraryGrades: readonly string[]): Map<string, CustomMaterial> {
  const library = new Set(libraryGrades);
  const custom = new Map<string, CustomMaterial>();
  for (const item of items) {
    for (const part of item.sheet_parts ?? []) {
      const grade = part.material;
      if (!grade || library.has(grade) || custom.has(grade)) continue;
      if (!given(part.price_per_kg) && !given(part.density)) continue;
      const material: CustomMaterial = {};
      if (given(part.price_per_kg)) material.price_per_kg = part.price_per_kg;
      if (given(part.density)) material.density = part.density;
      custom.set(grade, material);
    }
  }
  return custom;
}

/** Gives the part a grade: a custom grade brings its own figures, a library grade the library's. */
export function setPartMaterial(part: SheetPart, grade: string, custom: ReadonlyMap<string, CustomMaterial>): void {
  part.material = grade;
  const material = custom.get(grade);
  for (const key of ['price_per_kg', 'density'] as const) {
    const value = material?.[key];
    if (value === undefined) delete part[key];
    else part[key] = value;
  }
}
