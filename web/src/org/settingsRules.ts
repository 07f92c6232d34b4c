// The single values of the pricing library (rates, the quotation number prefix, the default
// terms, the sheet-metal rules): what counts as changed, what a write sends, and their checks.
import { SHEET_RULES, sortedJson, type PricingPatch, type PricingWrite, type SheetRuleKey, type Terms } from '../quote';
import type { Label, Problem } from './libraryRules';
import { isFiniteNumber, within } from './libraryText';
import { FACTORS, type Factor } from '../quote';

export const TERM_KEYS = ['lead_time', 'delivery', 'payment', 'invoice', 'packaging', 'warranty'] as const;
export type TermKey = (typeof TERM_KEYS)[number];

/** The top-level keys the rates panel writes. */
export const RATE_KEYS: readonly string[] = [...FACTORS.map((factor) => factor.key), 'number_prefix', 'terms'];
export const SHEET_RULE_KEYS: readonly SheetRuleKey[] = SHEET_RULES.map((rule) => rule.key);

type Values = Readonly<Record<string, unknown>>;

/** The keys whose working value differs from the stored one; absent and null count alike. */
export function changedKeys(keys: readonly string[], working: Values, stored: Values): string[] {
  return keys.filter((key) => sortedJson(working[key] ?? null) !== sortedJson(stored[key] ?? null));
}

/**
 * The compare-and-set write of the given keys: their working values, based on the values as they
 * were read (null for an absent key), so that the backend compares exactly what it holds.
 */
export function changedWrite(keys: readonly string[], working: Values, read: Values): PricingWrite {
  const patch: PricingPatch = {};
  const base: PricingPatch = {};
  for (const key of keys) {
    patch[key] = working[key] ?? null;
    base[key] = read[key] ?? null;
  }
  return { patch, base };
}

/** The value in force while a rate has no own value: the organisation's fallback, else the engine's built-in one. */
export function defaultRate(factor: Factor, builtin: Values | null): number | undefined {
  if (factor.fallback !== undefined) return factor.fallback;
  const value = builtin && Object.hasOwn(builtin, factor.key) ? builtin[factor.key] : undefined;
  return isFiniteNumber(value) ? value : undefined;
}

/** The validity is counted in whole days from 1 to 3650; absent is fine (the default applies). */
export function validityInvalid(value: unknown): boolean {
  if (value === undefined || value === null) return false;
  return !(Number.isInteger(value) && within(value, 1, 3650));
}

/** The characters a quotation number may carry in its prefix; an emptied prefix leaves the default in force. */
export function typedPrefix(text: string): string | undefined {
  const kept = text.replace(/[^A-Za-z0-9_-]/gu, '');
  return kept === '' ? undefined : kept;
}

/** Stored terms as terms: anything but a plain object (a text an approved suggestion stored, say) is none. */
export function termsOf(value: unknown): Terms {
  return value !== null && typeof value === 'object' && !Array.isArray(value) ? (value as Terms) : {};
}

/** The terms with one default term typed; an emptied term is left out, other terms (such as notes) are kept. */
export function typedTerm(terms: unknown, key: TermKey, text: string): Terms | undefined {
  const next: Terms = { ...termsOf(terms) };
  if (text === '') delete next[key];
  else next[key] = text;
  return Object.keys(next).length === 0 ? undefined : next;
}

/** Each rule's stored number; anything else counts as none. */
export function storedRules(pricing: Values): Partial<Record<SheetRuleKey, number>> {
  const values: Partial<Record<SheetRuleKey, number>> = {};
  for (const key of SHEET_RULE_KEYS) {
    const value = pricing[key];
    if (isFiniteNumber(value)) values[key] = value;
  }
  return values;
}

const percentRule = (unit: string) => unit === '%';
const shownBound = (value: number, unit: string) => (percentRule(unit) ? Math.round(value * 100 * 100) / 100 : value);

/** A rule whose value (or, without one, its fallback) is outside its bounds; percentages shown × 100. */
export function sheetRuleProblems(values: Partial<Record<SheetRuleKey, number>>, label: Label): Problem[] {
  return SHEET_RULES.filter((rule) => !within(values[rule.key] ?? rule.fallback, rule.min, rule.max)).map((rule) => ({
    key: 'org.problemSheetRule',
    name: label(`org.sheetRule.${rule.key}`, rule.key),
    min: shownBound(rule.min, rule.unit),
    max: shownBound(rule.max, rule.unit),
    unit: rule.unit,
  }));
}
