// How the engine's column headings break on screen, where a quotation's documents are shown in
// the page (the editor, the compare). A heading keeps its words whole ("不含税单价", "材料费")
// and wraps between them; only a word longer than its column ("Outsourced" in a narrow one) is
// broken, so no heading runs into the next or past its table.
export const HEADING_CSS = '.pq-table thead th { word-break: keep-all; overflow-wrap: break-word; }';
