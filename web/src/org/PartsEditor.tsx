import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { AddButton, LibraryPanel, matchesSearch, SearchBox } from './LibraryPanel';
import { numberColumn, RowsTable, selectColumn, textColumn, type TableColumn } from './LibraryTable';
import { blankPart, partDraft, partProblems, tidyPart, type PartDraft } from './libraryRules';
import { rowsOf, rowsPanelBar, rowsPanelTable, useRowsPanel } from './usePricingPanel';

const KINDS = ['purchased', 'outsourced'] as const;

/** Bought-in items and outsourced work priced by the piece. */
export function PartsEditor({ editable }: { editable: boolean }) {
  const { t } = useTranslation();
  const panel = useRowsPanel(
    'parts',
    (pricing) => rowsOf(pricing.parts).map(partDraft),
    (rows: PartDraft[]) => rows.map(tidyPart),
  );
  const [search, setSearch] = useState('');
  const problems = partProblems(panel.tidy);
  const visible = (row: PartDraft) => matchesSearch(search, [row.name, row.spec, row.aliasesText, row.note]);
  const kindLabel = (kind: string) => t(kind === 'outsourced' ? 'org.kindOutsourced' : 'org.kindPurchased');

  const columns: TableColumn<PartDraft>[] = [
    textColumn('name', t('org.itemName')),
    selectColumn('kind', t('org.itemKind'), KINDS, kindLabel),
    textColumn('spec', t('org.itemSpec')),
    textColumn('unit', t('org.itemUnit'), { unit: true }),
    numberColumn('unit_cost', t('org.itemPrice'), { emptyAs: 0 }),
    textColumn('aliases', t('org.aliases'), { field: 'aliasesText', dim: true, wide: true }),
    textColumn('note', t('org.note')),
  ];

  const anyShown = panel.working.some(({ row }) => visible(row));
  return (
    <LibraryPanel
      id="org-items"
      title={t('org.items')}
      help={t('org.itemsHelp')}
      editable={editable}
      {...rowsPanelBar(panel, problems)}
      toolbar={
        <>
          <SearchBox id="org-items-search" placeholder={t('org.searchItems')} value={search} onChange={setSearch} />
          <span id="org-items-count" className="rk-muted">
            {t('org.itemsCount', { count: panel.working.length })}
          </span>
        </>
      }
    >
      <RowsTable
        id="org-items"
        columns={columns}
        visible={visible}
        editable={editable}
        {...rowsPanelTable(panel)}
      />
      {!anyShown && (
        <p id="org-items-empty" className="rk-muted">
          {panel.working.length > 0 ? t('org.noMatch') : t('org.noItems')}
        </p>
      )}
      {editable && (
        <AddButton
          id="org-item-add"
          label={t('org.addItem')}
          onClick={() => {
            setSearch('');
            panel.add(blankPart(t('quoteEditor.defaultUnit')));
          }}
        />
      )}
    </LibraryPanel>
  );
}
