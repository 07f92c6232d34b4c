// What the review shows about one suggestion: the library's present entry, the fields it would
// change, the warnings (out of date, suspiciously large, blocked by a name) and the entry an
// administrator's corrections turn it into.
import type { TFunction } from 'i18next';
import type { Json, OrgSuggestion } from '../data/records';
import { hasText } from '../i18n/outsideText';
import { FACTORS, IDENTITY_FIELDS, isForbiddenKey, libraryRowKey, SHEET_RULES, sortedJson, SUGGESTION_ALERT, type LibraryKind, type OrgPricing, type PricingPreset } from '../quote';

export type Entry = Record<string, unknown>;

export interface FieldChange {
  field: string;
  before: unknown;
  after: unknown;
}

/** Suggestion id → field → the number the administrator typed instead of the proposed one. */
export type Corrections = ReadonlyMap<string, ReadonlyMap<string, number>>;

const isRecord = (value: unknown): value is Entry => value !== null && typeof value === 'object' && !Array.isArray(value);
export const isNumber = (value: unknown): value is number => typeof value === 'number' && Number.isFinite(value);

/** The entry's own value of a field: a field name the agent wrote never reaches what every object inherits. */
const ownField = (entry: Entry, field: string): unknown => (Object.hasOwn(entry, field) ? entry[field] : undefined);

/** Absent and null count as the same value. */
const sameValue = (a: unknown, b: unknown) => sortedJson(a ?? null) === sortedJson(b ?? null);

/** The library's rows: the organisation's own list, else the preset's. */
function libraryRows(library: LibraryKind, pricing: OrgPricing | null | undefined, preset: PricingPreset | null | undefined): Entry[] {
  const own = (pricing as Record<string, unknown> | null | undefined)?.[library];
  const rows = own ?? (preset as Record<string, unknown> | null | undefined)?.[library];
  return Array.isArray(rows) ? rows.filter(isRecord) : [];
}

/** The entry the suggestion concerns as the library holds it now; null when there is none. */
export function currentEntry(pricing: OrgPricing | null | undefined, suggestion: OrgSuggestion, preset: PricingPreset | null | undefined): Entry | null {
  const library = suggestion.library as LibraryKind;
  if (library === 'settings') {
    const own = pricing ? ownField(pricing as Entry, suggestion.key) : undefined;
    const preset_ = preset ? ownField(preset as Entry, suggestion.key) : undefined;
    return { name: suggestion.key, value: own ?? preset_ ?? null };
  }
  return libraryRows(library, pricing, preset).find((row) => libraryRowKey(library, row) === suggestion.key) ?? null;
}

/** The non-identity fields whose values differ; without a before, every non-identity field of after. */
export function fieldChanges(library: LibraryKind, before: unknown, after: unknown): FieldChange[] {
  const identity = IDENTITY_FIELDS(library);
  const was = isRecord(before) ? before : undefined;
  const now = isRecord(after) ? after : {};
  const fields = was ? [...new Set([...Object.keys(was), ...Object.keys(now)])] : Object.keys(now);
  return fields
    .filter((field) => !identity.includes(field) && (!was || !sameValue(ownField(was, field), ownField(now, field))))
    .map((field) => ({ field, before: was && ownField(was, field), after: ownField(now, field) }));
}

/** The changes a suggestion lists: for a deletion every field of its item, else present → proposed. */
export function suggestionChanges(suggestion: OrgSuggestion, present: Entry | null): FieldChange[] {
  const library = suggestion.library as LibraryKind;
  if (suggestion.op === 'delete') return fieldChanges(library, undefined, suggestion.item);
  return fieldChanges(library, present ?? undefined, suggestion.item);
}

/** True when the present entry is no longer what the agent saw when it proposed. */
export function isStale(suggestion: OrgSuggestion, present: Entry | null): boolean {
  // A top-level value is always named; one the organisation has not set is as good as no entry.
  const unset = suggestion.library === 'settings' && (present?.value ?? null) === null;
  if (unset && (suggestion.before ?? null) === null) return false;
  return !sameValue(present, suggestion.before);
}

/** The share above which a suggested number counts as a large change. */
export function alertShare(pricing: OrgPricing | null | undefined): number {
  const own = pricing?.suggestion_alert;
  return isNumber(own) ? own : SUGGESTION_ALERT;
}

const SLIP_SHARE = 2;

const grows = (before: number, after: number, share: number) => after > (1 + share) * before || after < before / (1 + share);

/** "slip" when a number moves more than threefold, "large" when beyond the alert share, else null. */
export function changeSize(changes: readonly FieldChange[], share: number): 'slip' | 'large' | null {
  const numeric = changes.filter((change) => isNumber(change.before) && change.before > 0 && isNumber(change.after));
  if (numeric.some((change) => grows(change.before as number, change.after as number, SLIP_SHARE))) return 'slip';
  if (numeric.some((change) => grows(change.before as number, change.after as number, share))) return 'large';
  return null;
}

export interface NameConflict {
  /** The other row that already has one of the proposed names or aliases. */
  row: Entry;
  /** The pending suggestion that deletes that row, if one is listed. */
  deletion: OrgSuggestion | null;
}

/** The names a row is known by, in the form its library compares them. */
function rowNames(library: 'holes' | 'finishes', row: Entry): string[] {
  const aliases = Array.isArray(row.aliases) ? row.aliases : [];
  if (library === 'finishes') return [row.name, ...aliases].map((name) => libraryRowKey('finishes', { name }));
  return [row.spec, ...aliases].map((spec) => libraryRowKey('holes', { kind: row.kind, spec }));
}

/** The other rows of the holes or finishes that share a name, spec or alias with what is proposed. */
export function nameConflicts(
  suggestion: OrgSuggestion,
  pricing: OrgPricing | null | undefined,
  preset: PricingPreset | null | undefined,
  listed: readonly OrgSuggestion[],
): NameConflict[] {
  const library = suggestion.library;
  if ((library !== 'holes' && library !== 'finishes') || suggestion.op === 'delete' || !isRecord(suggestion.item)) return [];
  const proposed = new Set(rowNames(library, suggestion.item));
  return libraryRows(library, pricing, preset)
    .filter((row) => libraryRowKey(library, row) !== suggestion.key && rowNames(library, row).some((name) => proposed.has(name)))
    .map((row) => {
      const key = libraryRowKey(library, row);
      const deletion = listed.find((other) => other.library === library && other.op === 'delete' && other.key === key) ?? null;
      return { row, deletion };
    });
}

/** A label of the string tables, or the fallback while the tables have none; keys end in names an agent wrote. */
function labelOr(t: TFunction, key: string, fallback: string): string {
  return hasText(key) ? t(key) : fallback;
}

/** The label of a field of an entry. */
export function fieldLabel(t: TFunction, field: string): string {
  return labelOr(t, `org.suggestionField.${field}`, field);
}

const LABELLED_FIELDS = new Map([
  ['method', 'org.methods'],
  ['kind', 'org.holeKind'],
  ['stage', 'org.finishStage'],
]);

/** A value as the review shows it. */
export function displayValue(t: TFunction, field: string, value: unknown): string {
  if (value === undefined || value === null) return '—';
  if (typeof value === 'boolean') return value ? '✓' : '✗';
  if (Array.isArray(value)) return value.every(isNumber) ? value.join(' × ') : value.map((item) => displayValue(t, '', item)).join('、');
  if (isRecord(value)) {
    if ('simple' in value || 'normal' in value || 'complex' in value) return `${String(value.simple ?? '')} / ${String(value.normal ?? '')} / ${String(value.complex ?? '')}`;
    return JSON.stringify(value);
  }
  const family = LABELLED_FIELDS.get(field);
  if (family && typeof value === 'string') return labelOr(t, `${family}.${value}`, value);
  return String(value);
}

/** How the review names an entry of a library. */
export function entryName(t: TFunction, library: LibraryKind, entry: Entry | null | undefined, key: string): string {
  if (library === 'settings') return labelOr(t, `org.sheetRule.${key}`, labelOr(t, `quoteEditor.factor.${key}`, key));
  if (!entry) return key;
  const text = (value: unknown) => (value === undefined || value === null ? '' : String(value));
  switch (library) {
    case 'materials':
      return text(entry.grade);
    case 'parts':
      return [text(entry.name), text(entry.spec)].filter(Boolean).join(' ');
    case 'processes':
    case 'finishes':
      return text(entry.name);
    case 'cutting':
    case 'bends':
    case 'sheets':
      return `${text(entry.category)} ${text(entry.thickness_mm)} mm`;
    case 'holes':
      return [displayValue(t, 'kind', entry.kind), text(entry.spec)].filter(Boolean).join(' ');
  }
}

/** How a top-level value of the settings is shown and corrected: as a percentage, or with its unit. */
export function settingsForm(name: string): { percent: boolean; unit?: string } {
  const rule = SHEET_RULES.find((candidate) => candidate.key === name);
  if (rule) return rule.unit === '%' ? { percent: true } : { percent: false, unit: rule.unit };
  const factor = FACTORS.find((candidate) => candidate.key === name);
  return { percent: factor?.percent === true };
}

/**
 * True for a proposed value an administrator may correct: a number in a field that is not part of
 * the entry's identity. The field names are the agent's; names of object internals are never taken.
 */
export function isCorrectable(library: LibraryKind, field: string, value: unknown): boolean {
  return isNumber(value) && !IDENTITY_FIELDS(library).includes(field) && !isForbiddenKey(field);
}

/**
 * The entries to store instead of the proposed ones: a suggestion gets one only when a correction
 * replaces at least one of its item's numbers with a different one.
 */
export function correctedItems(suggestions: readonly OrgSuggestion[], ids: readonly string[], corrections: Corrections): Map<string, Json> {
  const corrected = new Map<string, Json>();
  for (const id of ids) {
    const suggestion = suggestions.find((candidate) => candidate.id === id);
    const fields = corrections.get(id);
    if (!suggestion || !fields || !isRecord(suggestion.item)) continue;
    const item: Entry = { ...suggestion.item };
    let replaced = false;
    for (const [field, number] of fields) {
      if (isForbiddenKey(field) || !isNumber(number) || item[field] === number) continue;
      item[field] = number;
      replaced = true;
    }
    if (replaced) corrected.set(id, item as Json);
  }
  return corrected;
}

/** `item`'s own changes (the fields it changed against `seen`; every field without one) made on `present`. */
function ownChangesOn(present: Entry, item: Entry, seen: Entry | null): Entry {
  const entry: Entry = { ...present };
  for (const field of new Set([...Object.keys(item), ...Object.keys(seen ?? {})])) {
    if (isForbiddenKey(field) || (seen && sameValue(ownField(item, field), ownField(seen, field)))) continue;
    if (ownField(item, field) === undefined) delete entry[field];
    else entry[field] = item[field];
  }
  return entry;
}

/**
 * The entries to approve where the library's entry changed since the agent saw it (`isStale`):
 * the suggestion's own changes (the fields its item changed against what it saw; every field of
 * an addition) applied onto the present entry, so that what the administrator set meanwhile (an
 * alias, a note) stays; a single value that is a record (the default terms) is merged the same
 * way, key by key. `items` holds the entries to store (corrected ones included), `merged` the ids
 * whose entry was merged. Deletions and other single values are approved as they are.
 */
export function mergedItems(
  suggestions: readonly OrgSuggestion[],
  ids: readonly string[],
  corrected: ReadonlyMap<string, Json>,
  pricing: OrgPricing | null | undefined,
  preset: PricingPreset | null | undefined,
): { items: Map<string, Json>; merged: string[] } {
  const items = new Map(corrected);
  const merged: string[] = [];
  for (const id of ids) {
    const suggestion = suggestions.find((candidate) => candidate.id === id);
    if (!suggestion || suggestion.op === 'delete') continue;
    const present = currentEntry(pricing, suggestion, preset);
    const item = corrected.get(id) ?? suggestion.item;
    if (!present || !isRecord(item) || !isStale(suggestion, present)) continue;
    const seen = isRecord(suggestion.before) ? suggestion.before : null;
    let entry: Entry;
    if (suggestion.library !== 'settings') entry = ownChangesOn(present, item, seen);
    else if (isRecord(present.value) && isRecord(item.value)) entry = { ...item, value: ownChangesOn(present.value, item.value, seen && isRecord(seen.value) ? seen.value : null) };
    else continue;
    if (sameValue(entry, item)) continue;
    items.set(id, entry as Json);
    merged.push(id);
  }
  return { items, merged };
}
