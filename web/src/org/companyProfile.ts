// The company profile that every quotation and report is signed with: the engine's supplier
// fields, each a text, stored only when non-empty.
import type { JsonObject } from '../data/records';
import { firstCodePoints } from '../quote';

/** The fields in the order the form shows them. */
export const COMPANY_FIELDS = ['name', 'name_en', 'logo', 'business', 'address', 'contact', 'phone', 'email', 'website', 'tax_id', 'bank', 'bank_account'] as const;
export type CompanyField = (typeof COMPANY_FIELDS)[number];
export type CompanyProfile = Partial<Record<CompanyField, string>>;

/** The fields the form holds to 200 characters (code points). */
const SHORT_FIELDS: readonly CompanyField[] = ['name', 'name_en', 'business'];
const SHORT_FIELD_MAX = 200;

/** The typed text held to the field's limit. */
export function withinLimit(field: CompanyField, value: string): string {
  return SHORT_FIELDS.includes(field) ? firstCodePoints(value, SHORT_FIELD_MAX) : value;
}

/** The profile as stored: texts trimmed (the logo as it is), empty fields left out. */
export function tidyCompany(profile: CompanyProfile | JsonObject | null | undefined): CompanyProfile {
  const tidy: CompanyProfile = {};
  for (const field of COMPANY_FIELDS) {
    const value = profile?.[field];
    if (typeof value !== 'string') continue;
    const stored = field === 'logo' ? value : value.trim();
    if (stored !== '') tidy[field] = stored;
  }
  return tidy;
}

/** True when the two profiles store differently. */
export function companyDiffers(a: CompanyProfile | JsonObject | null | undefined, b: CompanyProfile | JsonObject | null | undefined): boolean {
  return JSON.stringify(tidyCompany(a)) !== JSON.stringify(tidyCompany(b));
}
