// The quotation features other screens mount. The editor is a module of its own, loaded on first
// use (`React.lazy(loadQuotationEditor)`), together with the engine it prices with.
export type { QuotationEditorProps } from './editor/QuotationEditor';

export const loadQuotationEditor = () => import('./editor/QuotationEditor');
