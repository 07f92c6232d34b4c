import { IxButton, IxMessageBar } from '../ui/kit';
import { useMemo, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { gradeKey } from '../quote';
import { AddButton, LibraryPanel, matchesSearch, SearchBox } from './LibraryPanel';
import { keyed, numberColumn, RowsTable, textColumn, type TableColumn } from './LibraryTable';
import { blankMaterial, CATEGORY_MAX, materialDraft, materialProblems, tidyMaterial, type MaterialDraft } from './libraryRules';
import { useBuiltinPricing } from './useBuiltinPricing';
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
  // Without a list of its own the organisation's quotations are priced from the engine's built-in
  // list; a list of its own takes that list's place whole, so the first one is made knowingly.
  const ownList = (panel.pricing.materials ?? null) !== null;
  const builtinShown = !!panel.settings && !ownList;
  const builtin = useBuiltinPricing(builtinShown);
  const builtinList = useMemo(() => keyed(rowsOf(builtin?.materials).map(materialDraft)), [builtin]);
  const builtinRows = builtinShown ? builtinList.map(({ row }) => row) : [];
  const onlyBuiltin = builtinShown && panel.working.length === 0 && builtinRows.length > 0;
  const working = new Set(panel.working.map(({ row }) => gradeKey(row.grade)));
  const missing = builtinRows.filter((row) => !working.has(gradeKey(row.grade)));
  const startFromBuiltin = () => panel.setWorking((rows) => [...keyed(missing), ...rows]);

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
      {builtinShown && (
        <IxMessageBar id="org-materials-builtin" type={panel.dirty ? 'warning' : 'info'} persistent>
          <div className="rk-stack">
            <span>{panel.dirty ? t('org.materialsReplaceBuiltin') : t('org.materialsBuiltin')}</span>
            {editable && missing.length > 0 && (
              <div className="rk-row">
                <IxButton id="org-materials-from-builtin" variant="subtle-primary" onClick={startFromBuiltin}>
                  {t('org.materialsFromBuiltin')}
                </IxButton>
              </div>
            )}
          </div>
        </IxMessageBar>
      )}
      {onlyBuiltin ? (
        <RowsTable id="org-materials-builtin" columns={columns} visible={visible} editable={false} rows={builtinList} generation={0} onEdit={() => undefined} onRemove={() => undefined} />
      ) : (
        <RowsTable
          id="org-materials"
          columns={columns}
          visible={visible}
          editable={editable}
          {...rowsPanelTable(panel)}
        />
      )}
      {!onlyBuiltin && !panel.working.some(({ row }) => visible(row)) && (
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
