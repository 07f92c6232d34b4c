// The editing panels of the organisation page, in its order: each edits and saves its own part
// of the settings row. The page draws them from this list, and the tests of what a panel does
// with a colleague's change take every panel from it.
import { Fragment, type ReactNode } from 'react';
import { CompanyPanel } from './CompanyPanel';
import { CuttingEditor } from './CuttingEditor';
import { LibraryTableEditor } from './LibraryTableEditor';
import { BENDS_SPEC, FINISHES_SPEC, HOLES_SPEC, SHEETS_SPEC } from './librarySpecs';
import { MaterialsEditor } from './MaterialsEditor';
import { PartsEditor } from './PartsEditor';
import { ProcessesEditor } from './ProcessesEditor';
import { RatesEditor } from './RatesEditor';
import { SheetRulesEditor } from './SheetRulesEditor';

export interface EditingPanel {
  /** The panel's element id. */
  id: string;
  render: (editable: boolean) => ReactNode;
}

export const COMPANY_PANEL: EditingPanel = { id: 'org-company', render: (editable) => <CompanyPanel editable={editable} /> };

/** The pricing library's panels; each saves its own keys. */
export const LIBRARY_PANELS: readonly EditingPanel[] = [
  { id: 'org-materials', render: (editable) => <MaterialsEditor editable={editable} /> },
  { id: 'org-items', render: (editable) => <PartsEditor editable={editable} /> },
  { id: 'org-processes', render: (editable) => <ProcessesEditor editable={editable} /> },
  { id: 'org-cutting', render: (editable) => <CuttingEditor editable={editable} /> },
  { id: 'org-bends', render: (editable) => <LibraryTableEditor spec={BENDS_SPEC} editable={editable} /> },
  { id: 'org-holes', render: (editable) => <LibraryTableEditor spec={HOLES_SPEC} editable={editable} /> },
  { id: 'org-finishes', render: (editable) => <LibraryTableEditor spec={FINISHES_SPEC} editable={editable} /> },
  { id: 'org-sheets', render: (editable) => <LibraryTableEditor spec={SHEETS_SPEC} editable={editable} /> },
  { id: 'org-sheet-rules', render: (editable) => <SheetRulesEditor editable={editable} /> },
  { id: 'org-rates', render: (editable) => <RatesEditor editable={editable} /> },
];

/** Every editing panel of the page, in its order. */
export const EDITING_PANELS: readonly EditingPanel[] = [COMPANY_PANEL, ...LIBRARY_PANELS];

/** The given panels (by default the pricing library's), in their order. */
export function Panels({ panels = LIBRARY_PANELS, editable }: { panels?: readonly EditingPanel[]; editable: boolean }) {
  return panels.map((panel) => <Fragment key={panel.id}>{panel.render(editable)}</Fragment>);
}
