import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { AddButton, LibraryPanel, matchesSearch, SearchBox } from './LibraryPanel';
import { numberColumn, RowsTable, textColumn, type TableColumn } from './LibraryTable';
import { blankMaterial, CATEGORY_MAX, materialDraft, materialProblems, tidyMaterial, type MaterialDraft } from './libraryRules';
import { rowsOf, rowsPanelBar, rowsPanelTable, useRowsPanel } from './usePricingPanel';

/** The organisation's materials: grade, category, aliases, density and price per kilogram. */
export function MaterialsEditor({ editable }: { editable: boolean }) {
  const { t } = useTranslation();
  const panel = useRowsPanel(
    'materials',
    (pricing) => rowsOf(pricing.materials).map(materialDraft),
    (rows: MaterialDraft[]) => rows.map(tidyMaterial),
  );
  const [search, setSearch] = useState('');
  const problems = materialProblems(panel.tidy);
  const visible = (row: MaterialDraft) => matchesSearch(search, [row.grade, row.category, row.aliasesText, row.note]);

  const columns: TableColumn<MaterialDraft>[] = [
    textColumn('grade', t('org.grade'), { strong: true }),
    textColumn('category', t('org.category'), { max: CATEGORY_MAX }),
    textColumn('aliases', t('org.aliases'), { field: 'aliasesText', dim: true, wide: true }),
    numberColumn('density', t('org.density'), { emptyAs: 0 }),
    numberColumn('price_per_kg', t('org.price'), { emptyAs: 0 }),
    textColumn('note', t('org.note')),
  ];

  return (
    <LibraryPanel
      id="org-materials"
      title={t('org.materials')}
      help={t('org.materialsHelp')}
      editable={editable}
      {...rowsPanelBar(panel, problems)}
      toolbar={
        <>
          <SearchBox id="org-materials-search" placeholder={t('org.search')} value={search} onChange={setSearch} />
          <span id="org-materials-count" className="rk-muted">
            {t('org.materialsCount', { count: panel.working.length })}
          </span>
        </>
      }
    >
      <RowsTable
        id="org-materials"
        columns={columns}
        visible={visible}
        editable={editable}
        {...rowsPanelTable(panel)}
      />
      {!panel.working.some(({ row }) => visible(row)) && (
        <p id="org-materials-empty" className="rk-muted">
          {panel.working.length > 0 ? t('org.noMatch') : t('org.noMaterials')}
        </p>
      )}
      {editable && (
        <AddButton
          id="org-material-add"
          label={t('org.addMaterial')}
          onClick={() => {
            setSearch('');
            panel.add(blankMaterial());
          }}
        />
      )}
    </LibraryPanel>
  );
}
