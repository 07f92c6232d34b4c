// The organisation's company profile (and the job's snapshot of it) put into a document's supplier.
import { deepCopy } from './paths';
import type { Pricing, Supplier } from './records';

export interface CompanyBrand {
  name: string;
  name_en: string;
  logo: string;
}

const LOGO_PREFIXES = ['data:image/png;base64,', 'data:image/jpeg;base64,', 'data:image/webp;base64,'];

type CompanyRecord = Readonly<Record<string, unknown>>;

/** The record's trimmed text (the empty string for a missing or non-text field). */
const text = (record: CompanyRecord | null | undefined, key: string): string => {
  const value = record?.[key];
  return typeof value === 'string' ? value.trim() : '';
};

/** The first `limit` code points. */
export const firstCodePoints = (value: string, limit: number): string => {
  const points = Array.from(value);
  return points.length > limit ? points.slice(0, limit).join('') : value;
};

/** The name, English name and logo of a company record, or null when it has none of them. */
export function companyBrand(record: CompanyRecord | null | undefined): CompanyBrand | null {
  if (!record) return null;
  const logo = firstCodePoints(text(record, 'logo'), 400_000);
  const brand = {
    name: firstCodePoints(text(record, 'name'), 200),
    name_en: firstCodePoints(text(record, 'name_en'), 200),
    logo: LOGO_PREFIXES.some((prefix) => logo.startsWith(prefix)) ? logo : '',
  };
  return brand.name || brand.name_en || brand.logo ? brand : null;
}

export function applyBrand(supplier: Supplier, brand: CompanyBrand | null): void {
  if (!brand) return;
  if (brand.name || brand.name_en) {
    supplier.name = brand.name || brand.name_en;
    supplier.name_en = brand.name ? brand.name_en : '';
  }
  if (brand.logo) supplier.logo = brand.logo;
}

const PROFILE_FIELDS = [
  'name',
  'name_en',
  'address',
  'contact',
  'phone',
  'email',
  'website',
  'tax_id',
  'bank',
  'bank_account',
] as const;

/**
 * A copy of the pricing whose supplier is the organisation's company profile; the job's snapshot
 * of the profile wins for the name and the logo.
 */
export function applyCompany(
  pricing: Pricing,
  company: CompanyRecord | null | undefined,
  jobCompany: CompanyRecord | null | undefined,
): Pricing {
  const copy = deepCopy(pricing);
  const supplier: Supplier = { ...(copy.supplier ?? {}) };
  if (text(company, 'name') || text(company, 'name_en')) {
    for (const key of PROFILE_FIELDS) supplier[key] = text(company, key);
    supplier.logo = '';
  }
  supplier.business = text(company, 'business');
  applyBrand(supplier, companyBrand(company));
  applyBrand(supplier, companyBrand(jobCompany));
  copy.supplier = supplier;
  return copy;
}
