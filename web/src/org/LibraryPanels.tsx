import { CuttingEditor } from './CuttingEditor';
import { LibraryTableEditor } from './LibraryTableEditor';
import { BENDS_SPEC, FINISHES_SPEC, HOLES_SPEC, SHEETS_SPEC } from './librarySpecs';
import { MaterialsEditor } from './MaterialsEditor';
import { PartsEditor } from './PartsEditor';
import { ProcessesEditor } from './ProcessesEditor';
import { RatesEditor } from './RatesEditor';
import { SheetRulesEditor } from './SheetRulesEditor';

/** The pricing library's panels in the page's order; each saves its own keys. */
export function LibraryPanels({ editable }: { editable: boolean }) {
  return (
    <>
      <MaterialsEditor editable={editable} />
      <PartsEditor editable={editable} />
      <ProcessesEditor editable={editable} />
      <CuttingEditor editable={editable} />
      <LibraryTableEditor spec={BENDS_SPEC} editable={editable} />
      <LibraryTableEditor spec={HOLES_SPEC} editable={editable} />
      <LibraryTableEditor spec={FINISHES_SPEC} editable={editable} />
      <LibraryTableEditor spec={SHEETS_SPEC} editable={editable} />
      <SheetRulesEditor editable={editable} />
      <RatesEditor editable={editable} />
    </>
  );
}
