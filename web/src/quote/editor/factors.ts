// The rate fields that the quotation editor's module shares with the organisation's editors.
import { SUGGESTION_ALERT } from '../pricingModel';

/** The rate fields of the quotation and the organisation, in the order the editors show them. */
/** A rate field: a fraction shown as a percentage, or a number with its unit. */
export interface Factor {
  key: string;
  percent?: boolean;
  unit?: string;
  whole?: boolean;
  /** The value in force while the organisation has none of its own (only the organisation's own rates have one). */
  fallback?: number;
}

export const FACTORS: readonly Factor[] = [
  { key: 'gross_margin', percent: true },
  { key: 'min_unit_price' },
  { key: 'vat_rate', percent: true },
  { key: 'labor_rate', unit: '/h' },
  { key: 'labor_redundancy', percent: true },
  { key: 'overhead_rate', percent: true },
  { key: 'material_loss', percent: true },
  { key: 'purchased_markup', percent: true },
  { key: 'outsourced_markup', percent: true },
  { key: 'packaging_rate', percent: true },
  { key: 'logistics_rate', percent: true },
  { key: 'validity_days', whole: true },
  { key: 'suggestion_alert', percent: true, fallback: SUGGESTION_ALERT },
];
