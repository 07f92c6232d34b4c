// The quotation model as other features use it, with the organisation's settings row and the
// pricing library it holds, which the quotations are priced by.
export { sortedJson } from './changes';
export { firstCodePoints } from './company';
export { findQuotationOutputs, isQuotationDataName, type QuotationOutputs } from './files';
export { isForbiddenKey } from './paths';
export { FLASH_MS, flashClass } from './compare/flash';
export { pickCompareVersion } from './compare/pickCompareVersion';
export { NumberField, type NumberFieldProps } from './editor/NumberField';
export { FACTORS, type Factor } from './editor/factors';
export {
  fetchOrgSettings,
  isPricingConflict,
  orgSettingsAtom,
  pricingPresetAtom,
  readSettingsNow,
  setCompanyAtom,
  setPricingAtom,
  type PricingPatch,
  type PricingWrite,
} from './orgSettings';
export { LIBRARY_KINDS, type LibraryKind } from './libraryKinds';
export * from './pricingModel';

// The quotation features other screens mount. The editor and the compare are modules of their
// own, loaded on first use (`React.lazy(loadQuotationEditor)`), together with the engine they price with.
export type { QuotationEditorProps } from './editor/QuotationEditor';

export const loadQuotationEditor = () => import('./editor/QuotationEditor');
export const loadQuotationCompareView = () => import('./compare/QuotationCompareView');

/** The engine's built-in pricing, the values in force where the organisation keeps none; it loads the engine. */
export const loadBuiltinPricing = () => import('./engine').then(async ({ defaultPricing, loadQuoteEngine }) => defaultPricing(await loadQuoteEngine()));
