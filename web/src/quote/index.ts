// The quotation model as other features use it.
export { sortedJson } from './changes';
export { firstCodePoints } from './company';
export { findQuotationOutputs, isQuotationDataName, type QuotationOutputs } from './files';
export { isForbiddenKey } from './paths';
export { FLASH_MS, flashClass } from './compare/flash';
export { pickCompareVersion } from './compare/pickCompareVersion';
export { NumberField, type NumberFieldProps } from './editor/NumberField';
export { FACTORS, type Factor } from './editor/factors';

// The quotation features other screens mount. The editor is a module of its own, loaded on first
// use (`React.lazy(loadQuotationEditor)`), together with the engine it prices with.
export type { QuotationEditorProps } from './editor/QuotationEditor';

export const loadQuotationEditor = () => import('./editor/QuotationEditor');
