// The organisation's settings row (company profile and pricing library): its reads and writes.
// Pricing writes are compare-and-set by top-level key: the backend applies a patch only while
// every key it was based on still holds the value the writer read, else it refuses with PT409.
import type { QueryClient } from '@tanstack/react-query';
import { atomWithMutation, atomWithQuery, queryClientAtom } from 'jotai-tanstack-query';
import { backendClient } from '../data/backendClient';
import { ERROR_CODES, hasErrorCode } from '../data/backendErrors';
import { refreshIfFetching } from '../data/cacheMerges';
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

export const orgSettingsAtom = atomWithQuery((get) => ({
  queryKey: queryKeys.orgSettings,
  queryFn: fetchOrgSettings,
  enabled: get(userIdAtom) !== undefined,
}));

export const pricingPresetAtom = atomWithQuery((get) => ({
  queryKey: queryKeys.pricingPreset,
  queryFn: fetchPricingPreset,
  enabled: get(userIdAtom) !== undefined,
  staleTime: Infinity,
}));

/** True when a pricing write was refused because someone changed a key it was based on. */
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
  client.setQueryData<OrgSettings | null>(queryKeys.orgSettings, (cached) =>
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

export async function setCompany(client: QueryClient, company: JsonObject): Promise<OrgSettings> {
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
  mutationFn: (company: JsonObject) => setCompany(get(queryClientAtom), company),
}));
