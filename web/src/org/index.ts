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
export { SaveBar, type SaveBarProps } from './SaveBar';
export { MaterialsEditor } from './MaterialsEditor';
export { PartsEditor } from './PartsEditor';
export { ProcessesEditor } from './ProcessesEditor';
export { CuttingEditor } from './CuttingEditor';
export { LibraryTableEditor } from './LibraryTableEditor';
export { BENDS_SPEC, FINISHES_SPEC, HOLES_SPEC, SHEETS_SPEC, type LibrarySpec } from './librarySpecs';
export { SheetRulesEditor } from './SheetRulesEditor';
export { RatesEditor } from './RatesEditor';
export { LibraryPanels } from './LibraryPanels';
export { SuggestionsReview } from './SuggestionsReview';
