// The organisation library as other features use it: the settings row and its writes, the
// pricing model and its row identities, the suggestions.
export {
  fetchOrgSettings,
  isPricingConflict,
  orgSettingsAtom,
  pricingPresetAtom,
  setCompanyAtom,
  setPricingAtom,
  type PricingPatch,
  type PricingWrite,
} from './orgSettings';
export * from './pricingModel';
export { LIBRARY_KINDS, reviewSuggestionsAtom, suggestionsAtom, type LibraryKind, type SuggestionReview } from './suggestions';
export { COMPANY_FIELDS, tidyCompany, type CompanyField, type CompanyProfile } from './companyProfile';
export { LOGO_BOX, LOGO_MAX_CHARS, LogoTooLargeError, fitLogo } from './logo';
export { OrganizationPage, type OrganizationSlots } from './OrganizationPage';
export { SuggestionsReview } from './SuggestionsReview';
