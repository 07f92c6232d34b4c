// Sanitised documents, their A4 desk, and printing and PDF export.
export { exportPdf, pdfFileName, printDocument, PDF_NOT_WRITTEN, type ExportResult, type PrintResult } from './exportPdf';
export { HtmlFileViewer, type HtmlFileViewerProps } from './HtmlFileViewer';
export { sanitizeHtml, type SanitizedDocument } from './sanitizeHtml';
export { ShadowDocument, type ShadowDocumentProps } from './ShadowDocument';
export { FIT_WIDTH, mountShadowDocument } from './mountShadowDocument';
