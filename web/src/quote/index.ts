// The quotation model as other features use it.
export { sortedJson } from './changes';
export { firstCodePoints } from './company';
export { findQuotationOutputs, isQuotationDataName, type QuotationOutputs } from './files';
export { isForbiddenKey } from './paths';
export { FLASH_MS, flashClass } from './compare/flash';
export { pickCompareVersion } from './compare/pickCompareVersion';
