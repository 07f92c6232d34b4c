import { useTranslation } from 'react-i18next';
import { AddButton, LibraryPanel } from './LibraryPanel';
import { numberColumn, RowsTable, textColumn, type TableColumn } from './LibraryTable';
import { blankCut, CATEGORY_MAX, cutDraft, cutProblems, tidyCut, type CutDraft } from './libraryRules';
import { rowsOf, rowsPanelBar, rowsPanelTable, useRowsPanel } from './usePricingPanel';

/** Cutting speeds and pierce times by material category and thickness. */
export function CuttingEditor({ editable }: { editable: boolean }) {
  const { t } = useTranslation();
  const panel = useRowsPanel(
    'cutting',
    (pricing) => rowsOf(pricing.cutting).map(cutDraft),
    (rows: CutDraft[]) => rows.map(tidyCut),
  );
  const problems = cutProblems(panel.tidy);

  const columns: TableColumn<CutDraft>[] = [
    textColumn('category', t('org.category'), { max: CATEGORY_MAX }),
    numberColumn('thickness_mm', t('org.thickness'), { emptyAs: 0 }),
    numberColumn('speed_m_min', t('org.speed'), { emptyAs: 0 }),
    numberColumn('pierce_s', t('org.pierce'), { emptyAs: 0 }),
    textColumn('note', t('org.note')),
  ];

  return (
    <LibraryPanel
      id="org-cutting"
      title={t('org.cutting')}
      help={t('org.cuttingHelp')}
      editable={editable}
      {...rowsPanelBar(panel, problems)}
    >
      <RowsTable
        id="org-cutting"
        columns={columns}
        editable={editable}
        {...rowsPanelTable(panel)}
      />
      {editable && <AddButton id="org-cut-add" label={t('org.addCuttingRow')} onClick={() => panel.add(blankCut())} />}
    </LibraryPanel>
  );
}
