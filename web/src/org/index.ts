// The organisation library as other features use it: the suggestions, the company profile and
// the library's editors. The settings row and the pricing model are the quotation's (src/quote).
export { reviewSuggestionsAtom, suggestionsAtom, type SuggestionReview } from './suggestions';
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
export { EDITING_PANELS, LIBRARY_PANELS, Panels, type EditingPanel } from './editingPanels';
export { SuggestionsReview } from './SuggestionsReview';
