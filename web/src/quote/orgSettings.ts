// The organisation's settings row (company profile and pricing library): its reads and writes.
// Pricing writes are compare-and-set by top-level key: the backend applies a patch only while
// every key it was based on still holds the value the writer read, else it refuses with PT409.
import type { QueryClient } from '@tanstack/react-query';
import { atomWithMutation, atomWithQuery, queryClientAtom } from 'jotai-tanstack-query';
import { backendClient } from '../data/backendClient';
import { ERROR_CODES, hasErrorCode } from '../data/backendErrors';
import { mergeCached, refreshIfFetching } from '../data/cacheMerges';
import { mutationKeys } from '../data/mutationKeys';
import { queryKeys } from '../data/queryKeys';
import type { JsonObject, OrgSettings } from '../data/records';
import { userIdAtom } from '../state/session';
import type { OrgPricing, PricingPreset } from './pricingModel';

const SETTINGS_COLUMNS = 'company, pricing, updated_at, updated_by';

/** The one settings row, or null when the organisation has none yet. */
export async function fetchOrgSettings(): Promise<OrgSettings | null> {
  const { data, error } = await backendClient.from('org_settings').select(SETTINGS_COLUMNS).maybeSingle();
  if (error) throw error;
  return (data as OrgSettings | null) ?? null;
}

/** The rows the organisation starts from, by library; none when the backend has no preset. */
export async function fetchPricingPreset(): Promise<PricingPreset> {
  const { data, error } = await backendClient.rpc('pricing_preset');
  if (error) {
    if (hasErrorCode(error, ERROR_CODES.procedureMissing)) return {};
    throw error;
  }
  return data && typeof data === 'object' && !Array.isArray(data) ? (data as PricingPreset) : {};
}

// No change feed carries the settings: another administrator's change is seen when the window
// comes back into focus, which therefore reads them again however fresh they are (the cache's
// default would wait until they are 30 s old).
/** The settings as stored now, read again whatever the cache holds (and kept there). */
export function readSettingsNow(client: QueryClient): Promise<OrgSettings | null> {
  return client.fetchQuery({ queryKey: queryKeys.orgSettings, queryFn: fetchOrgSettings, staleTime: 0 });
}

export const orgSettingsAtom = atomWithQuery((get) => ({
  queryKey: queryKeys.orgSettings,
  queryFn: fetchOrgSettings,
  enabled: get(userIdAtom) !== undefined,
  refetchOnWindowFocus: 'always' as const,
}));

export const pricingPresetAtom = atomWithQuery((get) => ({
  queryKey: queryKeys.pricingPreset,
  queryFn: fetchPricingPreset,
  enabled: get(userIdAtom) !== undefined,
  staleTime: Infinity,
}));

/** True when a settings write was refused because someone changed a value it was based on. */
export function isPricingConflict(error: unknown): boolean {
  return hasErrorCode(error, ERROR_CODES.pricingChanged);
}

/** A settings write answered something other than the one settings row. */
export class SettingsAnswerError extends Error {
  constructor(procedure: string) {
    super(`${procedure} answered no single settings row`);
    this.name = 'SettingsAnswerError';
  }
}

/**
 * The settings row a write answered: the row itself, or a list of just that row (a procedure
 * that returns a table answers a list). Anything else fails, and the settings are read again,
 * since the write may still have gone through.
 */
function answeredRow(client: QueryClient, procedure: string, data: unknown): OrgSettings {
  const row: unknown = Array.isArray(data) && data.length === 1 ? data[0] : data;
  if (row === null || typeof row !== 'object' || Array.isArray(row)) {
    void client.invalidateQueries({ queryKey: queryKeys.orgSettings, exact: true });
    throw new SettingsAnswerError(procedure);
  }
  return row as OrgSettings;
}

/** Keeps the answered row unless the cache already holds a newer one; a read in flight is read again. */
function applySettingsRow(client: QueryClient, row: OrgSettings): void {
  mergeCached<OrgSettings | null>(client, queryKeys.orgSettings, (cached) =>
    cached?.updated_at && row.updated_at && Date.parse(cached.updated_at) > Date.parse(row.updated_at) ? cached : row,
  );
  refreshIfFetching(client, queryKeys.orgSettings);
}

/** A top-level key of the pricing library → its new whole value, or null to drop the organisation's own value. */
export type PricingPatch = { [key in keyof OrgPricing]?: unknown } & Record<string, unknown>;

export interface PricingWrite {
  patch: PricingPatch;
  /** Each patched key → the value it held when read (null when absent). */
  base?: PricingPatch;
}

export async function setPricing(client: QueryClient, { patch, base }: PricingWrite): Promise<OrgSettings> {
  const { data, error } = await backendClient.rpc('org_set_pricing', base === undefined ? { p_patch: patch } : { p_patch: patch, p_base: base });
  if (error) {
    // Show the values that won; the caller tells the user.
    if (isPricingConflict(error)) void client.invalidateQueries({ queryKey: queryKeys.orgSettings, exact: true });
    throw error;
  }
  const row = answeredRow(client, 'org_set_pricing', data);
  applySettingsRow(client, row);
  return row;
}

export interface CompanyWrite {
  company: JsonObject;
  /** The profile as it was read (null when there was none): the write is refused with PT409 once another is stored. */
  base?: JsonObject | null;
}

/** Whether two company profiles (objects of texts, or null for none) hold the same fields. */
function sameProfile(a: JsonObject | null, b: JsonObject | null): boolean {
  if (a === null || b === null) return a === b;
  const keys = Object.keys(a);
  return keys.length === Object.keys(b).length && keys.every((key) => Object.hasOwn(b, key) && a[key] === b[key]);
}

/** The refusal of a write based on a value that is no longer stored, as the backend words its own. */
const changedMeanwhile = (what: string) => Object.assign(new Error(`${what} was changed meanwhile`), { code: ERROR_CODES.pricingChanged });

export async function setCompany(client: QueryClient, { company, base }: CompanyWrite): Promise<OrgSettings> {
  // org_set_company takes the profile alone, so the base is held against the stored profile here,
  // read just before the write: a colleague's save is no longer overwritten unseen (one landing
  // between this read and the write still is, a window of one round trip).
  if (base !== undefined) {
    const stored = await readSettingsNow(client);
    if (!sameProfile(stored?.company ?? null, base)) throw changedMeanwhile('the company profile');
  }
  const { data, error } = await backendClient.rpc('org_set_company', { p_company: company });
  if (error) throw error;
  const row = answeredRow(client, 'org_set_company', data);
  applySettingsRow(client, row);
  return row;
}

export const setPricingAtom = atomWithMutation((get) => ({
  mutationKey: mutationKeys.orgSettings.pricing,
  mutationFn: (write: PricingWrite) => setPricing(get(queryClientAtom), write),
}));

export const setCompanyAtom = atomWithMutation((get) => ({
  mutationKey: mutationKeys.orgSettings.company,
  mutationFn: (write: CompanyWrite) => setCompany(get(queryClientAtom), write),
}));
