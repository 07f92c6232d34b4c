// The pack agent's value sets that the program knows by name, and their labels. Values outside
// these sets are the agent's to add; the views show them as their raw text.
import type { Translate } from '../data/jobModel';

/** Part statuses and kinds of others that have a label, in the order of their labels. */
export const PACK_STATUSES = ['ok', 'warning', 'manual', 'unfinished', 'other'] as const;

/** Levels of findings and notes: always shown in this order, before any other level. */
export const PACK_LEVELS = ['customer', 'shop', 'auto'] as const;

/** Reasons of a run that ended early; any other reason is shown as `other`. */
export const PARTIAL_REASONS = ['timed_out', 'stopped', 'engine_error'] as const;

/** Finding codes that inform without asking anything of the shop. */
export const INFORMATIONAL_CODES: ReadonlySet<string> = new Set([
  'box_segmented',
  'segmented_punch',
  'finish_partial_match',
  'step_failed',
  'drawing_unchecked',
  'mass_density_1',
]);

/** Constructs the flat-pattern tooling cannot draw, in the order they are listed. */
export const CONSTRUCT_CODES = [
  'fold_on_side_flange',
  'chain_on_side_flange',
  'side_flange_of_side_flange',
  'hem_flange',
  'open_hem',
  'mitred_hems',
  'curved_flange',
  'rolled',
  'lap_tab',
  'rim_collar',
  'non_square_seam',
  'shaped_flange',
  'louvre',
  'rib',
  'emboss',
  'lance_form',
  'flanged_hole',
  'cut_on_bend',
  'welded_stud',
  'tube_profile',
  'unlisted',
] as const;

const has = (list: readonly string[], value: string) => list.includes(value);

/** Whether a locale names Chinese: it starts with "zh" in any letter case. */
export function isChineseLocale(locale: string): boolean {
  return locale.toLowerCase().startsWith('zh');
}

export function isInformational(code: string): boolean {
  return INFORMATIONAL_CODES.has(code);
}

/** Whether a construct code has a text of its own. */
export function isKnownConstruct(code: string): boolean {
  return has(CONSTRUCT_CODES, code);
}

/** A part's status or an other's kind as shown: its label when known, else the raw value. */
export function statusLabel(t: Translate, status: string): string {
  return has(PACK_STATUSES, status) ? t(`pack.status.${status}`) : status;
}

/** A level of findings and notes as shown: its label when known, else the raw level. */
export function levelLabel(t: Translate, level: string): string {
  return has(PACK_LEVELS, level) ? t(`pack.levels.${level}`) : level;
}

/** Why a run ended early; an unknown reason reads as the general one. */
export function partialReasonLabel(t: Translate, reason: unknown): string {
  return t(`pack.partial.${typeof reason === 'string' && has(PARTIAL_REASONS, reason) ? reason : 'other'}`);
}

/** The text of a construct code, or null when the code has none (it is then shown raw alone). */
export function constructLabel(t: Translate, code: string): string | null {
  return isKnownConstruct(code) ? t(`pack.construct.${code}`) : null;
}
