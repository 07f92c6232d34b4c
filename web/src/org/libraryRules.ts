// The working rows of the materials, bought-in items, processes and cutting panels: how a
// stored row is typed, how a typed row is tidied into the stored form, and the problems that
// block a save. Pure, so that the rules are tested apart from the panels.
import { aliasesText, characters, isFiniteNumber, numberOf, parseAliases, textOf, within, aboveUpTo } from './libraryText';
import { gradeKey, LEVEL_METHODS, libraryRowKey, squeezed, type BoughtStd, type CutRow, type Material, type ProcessMethod, type ProcessStd } from '../quote';

/** A problem as the panel lists it: the string key and its parameters. */
export interface Problem {
  key: string;
  grade?: string;
  text?: string;
  max?: number;
  name?: string;
  min?: number;
  unit?: string;
}

/** A label of the string tables, or the fallback while there is none. */
export type Label = (key: string, fallback: string) => string;

export const CATEGORY_MAX = 20;
export const PROCESS_NAME_MAX = 40;

const squeezedLower = (text: string) => squeezed(text).toLowerCase();

/** Puts an optional text in only when it has content. */
function withText<T extends object>(row: T, key: string, text: string): T {
  const trimmed = text.trim();
  return trimmed === '' ? row : { ...row, [key]: trimmed };
}

/** Puts the aliases in only when there are any. */
function withAliases<T extends object>(row: T, text: string): T {
  const aliases = parseAliases(text);
  return aliases.length === 0 ? row : { ...row, aliases };
}

// Materials

export interface MaterialDraft {
  grade: string;
  category: string;
  aliasesText: string;
  density: number | undefined;
  price_per_kg: number | undefined;
  note: string;
}

export function materialDraft(row: Partial<Record<keyof Material, unknown>>): MaterialDraft {
  return {
    grade: textOf(row.grade),
    category: textOf(row.category),
    aliasesText: aliasesText(row.aliases),
    density: numberOf(row.density),
    price_per_kg: numberOf(row.price_per_kg),
    note: textOf(row.note),
  };
}

export const blankMaterial = (): MaterialDraft => ({ grade: '', category: '', aliasesText: '', density: 7.85, price_per_kg: 0, note: '' });

export function tidyMaterial(draft: MaterialDraft): Material {
  let row = { grade: draft.grade.trim() } as Material;
  row = withAliases(row, draft.aliasesText);
  row = { ...row, density: draft.density!, price_per_kg: draft.price_per_kg! };
  row = withText(row, 'note', draft.note);
  return withText(row, 'category', draft.category);
}

export function materialProblems(rows: readonly Material[]): Problem[] {
  const problems: Problem[] = [];
  const seen = new Set<string>();
  for (const row of rows) {
    const grade = row.grade;
    if (grade === '') problems.push({ key: 'org.problemNoGrade' });
    else if (seen.has(gradeKey(grade))) problems.push({ key: 'org.problemDuplicate', grade });
    seen.add(gradeKey(grade));
    if (!within(row.density, 0.1, 30)) problems.push({ key: 'org.problemDensity', grade });
    if (!within(row.price_per_kg, 0, Infinity)) problems.push({ key: 'org.problemPrice', grade });
    if (characters(row.category ?? '') > CATEGORY_MAX) problems.push({ key: 'org.problemCategory', grade });
  }
  return problems;
}

// Bought-in items

export type PartKind = 'purchased' | 'outsourced';

export interface PartDraft {
  name: string;
  kind: PartKind;
  spec: string;
  unit: string;
  unit_cost: number | undefined;
  aliasesText: string;
  note: string;
}

export function partDraft(row: Partial<Record<keyof BoughtStd, unknown>>): PartDraft {
  return {
    name: textOf(row.name),
    kind: row.kind === 'outsourced' ? 'outsourced' : 'purchased',
    spec: textOf(row.spec),
    unit: textOf(row.unit),
    unit_cost: numberOf(row.unit_cost),
    aliasesText: aliasesText(row.aliases),
    note: textOf(row.note),
  };
}

export const blankPart = (unit: string): PartDraft => ({ name: '', kind: 'purchased', spec: '', unit, unit_cost: 0, aliasesText: '', note: '' });

export function tidyPart(draft: PartDraft): BoughtStd {
  let row = { name: draft.name.trim() } as BoughtStd;
  row = withText(row, 'spec', draft.spec);
  row = withText(row, 'unit', draft.unit);
  row = { ...row, unit_cost: draft.unit_cost! };
  row = withAliases(row, draft.aliasesText);
  row = withText(row, 'note', draft.note);
  return draft.kind === 'outsourced' ? { ...row, kind: 'outsourced' } : row;
}

export function partProblems(rows: readonly BoughtStd[]): Problem[] {
  const problems: Problem[] = [];
  const seen = new Set<string>();
  for (const row of rows) {
    const grade = [row.name, row.spec ?? ''].join(' ').trim();
    const key = libraryRowKey('parts', row as unknown as Record<string, unknown>);
    if (row.name === '') problems.push({ key: 'org.problemNoName' });
    else if (seen.has(key)) problems.push({ key: 'org.problemDuplicate', grade });
    seen.add(key);
    if (!within(row.unit_cost, 0, Infinity)) problems.push({ key: 'org.problemPrice', grade });
  }
  return problems;
}

// Processes

export type Levels = { simple?: number; normal?: number; complex?: number };
export const LEVELS = ['simple', 'normal', 'complex'] as const;

export interface ProcessDraft {
  name: string;
  method: ProcessMethod;
  levels: Levels;
  setup_h: number | undefined;
  rate: number | undefined;
  aliasesText: string;
  note: string;
}

export function processDraft(row: Partial<Record<keyof ProcessStd, unknown>>): ProcessDraft {
  const stored = (row.levels ?? {}) as Record<string, unknown>;
  const levels: Levels = {};
  for (const level of LEVELS) {
    const value = numberOf(stored[level]);
    if (value !== undefined) levels[level] = value;
  }
  return {
    name: textOf(row.name),
    method: textOf(row.method) as ProcessMethod,
    levels,
    setup_h: numberOf(row.setup_h),
    rate: numberOf(row.rate),
    aliasesText: aliasesText(row.aliases),
    note: textOf(row.note),
  };
}

export const blankProcess = (): ProcessDraft => ({ name: '', method: 'estimate', levels: {}, setup_h: undefined, rate: undefined, aliasesText: '', note: '' });

export const usesLevels = (method: string): boolean => (LEVEL_METHODS as readonly string[]).includes(method);

export function tidyProcess(draft: ProcessDraft): ProcessStd {
  let row = { name: draft.name.trim() } as ProcessStd;
  row = withAliases(row, draft.aliasesText);
  row = { ...row, method: draft.method };
  if (usesLevels(draft.method)) {
    const levels: Levels = {};
    for (const level of LEVELS) if (isFiniteNumber(draft.levels[level])) levels[level] = draft.levels[level];
    if (Object.keys(levels).length > 0) row = { ...row, levels };
  }
  if (isFiniteNumber(draft.setup_h) && draft.method !== 'estimate') row = { ...row, setup_h: draft.setup_h };
  if (isFiniteNumber(draft.rate)) row = { ...row, rate: draft.rate };
  return withText(row, 'note', draft.note);
}

export function processProblems(rows: readonly ProcessStd[]): Problem[] {
  const problems: Problem[] = [];
  const first = new Map<string, string>();
  for (const row of rows) {
    if (row.name === '') {
      problems.push({ key: 'org.problemProcessName' });
      continue;
    }
    const key = squeezedLower(row.name);
    const earlier = first.get(key);
    if (earlier !== undefined) problems.push({ key: 'org.problemProcessDuplicate', grade: earlier });
    else first.set(key, row.name);
    if (usesLevels(row.method) && !LEVELS.every((level) => within(row.levels?.[level], 0, 10000))) {
      problems.push({ key: 'org.problemLevels', grade: row.name });
    }
  }
  return problems;
}

// Cutting

export interface CutDraft {
  category: string;
  thickness_mm: number | undefined;
  speed_m_min: number | undefined;
  pierce_s: number | undefined;
  note: string;
}

export function cutDraft(row: Partial<Record<keyof CutRow, unknown>>): CutDraft {
  return {
    category: textOf(row.category),
    thickness_mm: numberOf(row.thickness_mm),
    speed_m_min: numberOf(row.speed_m_min),
    pierce_s: numberOf(row.pierce_s),
    note: textOf(row.note),
  };
}

export const blankCut = (): CutDraft => ({ category: '', thickness_mm: 1, speed_m_min: 1, pierce_s: 1, note: '' });

export function tidyCut(draft: CutDraft): CutRow {
  const row = { category: draft.category.trim(), thickness_mm: draft.thickness_mm!, speed_m_min: draft.speed_m_min!, pierce_s: draft.pierce_s! };
  return withText(row, 'note', draft.note);
}

/** "<category> <thickness> mm", "?" standing for a thickness that is not a number. */
export function categoryLabel(row: { category?: unknown; thickness_mm?: unknown }): string {
  return `${textOf(row.category)} ${isFiniteNumber(row.thickness_mm) ? row.thickness_mm : '?'} mm`;
}

export function cutProblems(rows: readonly CutRow[]): Problem[] {
  const problems: Problem[] = [];
  const seen = new Set<string>();
  for (const row of rows) {
    const grade = categoryLabel(row);
    const key = libraryRowKey('cutting', row as unknown as Record<string, unknown>);
    if (row.category === '') problems.push({ key: 'org.problemNoCategory' });
    else if (seen.has(key)) problems.push({ key: 'org.problemCutDuplicate', grade });
    seen.add(key);
    if (characters(row.category) > CATEGORY_MAX) problems.push({ key: 'org.problemCategory', grade });
    if (!within(row.thickness_mm, 0.1, 100)) problems.push({ key: 'org.problemThickness', grade });
    if (!aboveUpTo(row.speed_m_min, 0, 200)) problems.push({ key: 'org.problemSpeed', grade });
  }
  return problems;
}
