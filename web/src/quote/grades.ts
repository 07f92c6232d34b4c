// After an item's material text is edited: which library grade the item's sheet parts should take.
import { customMaterials, setPartMaterial, type CustomMaterial } from './documents';
import { deepCopy } from './paths';
import type { Doc, PreviewIssue, PreviewResult } from './records';

const SEPARATORS = /[\s\u00a0\u3000/、,，+;；]+/u;
const STAINLESS = '不锈钢';
const EDITED_MATERIAL = /^draft\.items\.(0|[1-9]\d*)\.material$/;

/** The whole text first, then its pieces; pieces of a stainless text name it. */
export function gradeCandidates(text: string): string[] {
  const whole = text.trim();
  const stainless = text.includes(STAINLESS);
  const pieces = text
    .split(SEPARATORS)
    .map((piece) => (stainless && !piece.includes(STAINLESS) && piece !== '' ? piece + STAINLESS : piece));
  return [...new Set([whole, ...pieces].filter((candidate) => candidate !== ''))];
}

/** A copy of the document in which every sheet part of item i has the grade. */
export function withPartsMaterial(
  doc: Doc,
  item: number,
  grade: string,
  custom: ReadonlyMap<string, CustomMaterial>,
): Doc {
  const copy = deepCopy(doc);
  for (const part of copy.draft.items?.[item]?.sheet_parts ?? []) setPartMaterial(part, grade, custom);
  return copy;
}

/** The custom materials of a document, given the grades of the library it is priced with. */
export const docCustomMaterials = (doc: Doc, libraryGrades: readonly string[]) =>
  customMaterials(doc.draft.items ?? [], libraryGrades);

const partErrors = (result: PreviewResult, item: number): PreviewIssue[] =>
  result.errors.filter((issue) => issue.path?.startsWith(`draft.items.${item}.sheet_parts.`));

export interface PartsMaterial {
  item: number;
  grade: string;
}

/**
 * The grade that the item's sheet parts should take after its material text was edited, or null.
 * `priceCurrent` prices the document as it stands; `priceWithGrade` prices a copy whose item has
 * the grade on every sheet part (see `withPartsMaterial`).
 */
export function detectPartsMaterial(
  doc: Doc,
  editedPaths: readonly string[],
  value: unknown,
  priceCurrent: () => PreviewResult,
  priceWithGrade: (item: number, grade: string) => PreviewResult,
): PartsMaterial | null {
  const match = editedPaths.length === 1 ? EDITED_MATERIAL.exec(editedPaths[0]!) : null;
  if (!match || typeof value !== 'string') return null;
  const item = Number(match[1]);
  const parts = doc.draft.items?.[item]?.sheet_parts ?? [];
  const candidates = gradeCandidates(value);
  if (parts.length === 0 || candidates.length === 0) return null;

  const current = priceCurrent();
  const known = new Set(partErrors(current, item).map((issue) => `${issue.path}\n${issue['zh-CN']}`));
  for (const candidate of candidates) {
    const result = priceWithGrade(item, candidate);
    if (partErrors(result, item).some((issue) => !known.has(`${issue.path}\n${issue['zh-CN']}`))) continue;
    const grade = result.quote?.lines[item]?.parts[0]?.material;
    if (!grade) continue;
    const costed = current.quote?.lines[item]?.parts ?? [];
    const settled = parts.every((_part, j) => costed.some((cost) => cost.part === j && cost.material === grade));
    return settled ? null : { item, grade };
  }
  return null;
}
