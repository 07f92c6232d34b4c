import { IxMessageBar } from '../ui/kit';
import { useAtomValue } from 'jotai';
import { useTranslation } from 'react-i18next';
import type { TFunction } from 'i18next';
import { orgSettingsAtom, pricingPresetAtom, sortedJson } from '../quote';
import { AddButton, LibraryPanel } from './LibraryPanel';
import { checkColumn, numberColumn, RowsTable, selectColumn, textColumn, type TableColumn } from './LibraryTable';
import { draftField, presetRowFor, type DraftRow, type LibraryColumn, type LibrarySpec } from './librarySpecs';
import { rowsOf, rowsPanelBar, useRowsPanel } from './usePricingPanel';

function tableColumn(column: LibraryColumn, t: TFunction): TableColumn<DraftRow> {
  const header = t(`org.suggestionField.${column.key}`);
  switch (column.kind) {
    case 'number':
      return numberColumn(column.key, header, { placeholder: column.placeholder && t(column.placeholder) });
    case 'select':
      return selectColumn(column.key, header, column.options ?? [], (option) => t(`${column.optionLabels}.${option}`));
    case 'check':
      return checkColumn(column.key, header);
    case 'aliases':
    case 'sizes':
      return textColumn(column.key, header, { field: draftField(column), wide: true });
    case 'text':
      return textColumn(column.key, header, { max: column.max });
  }
}

/**
 * One of the agents' tables, as its spec describes it. While the organisation has no list of its
 * own, the table starts from the backend's preset rows; an unchanged preset is not saved.
 */
export function LibraryTableEditor({ spec, editable }: { spec: LibrarySpec; editable: boolean }) {
  const { t } = useTranslation();
  const own = (useAtomValue(orgSettingsAtom).data?.pricing as Record<string, unknown> | null | undefined)?.[spec.pricingKey];
  const preset = useAtomValue(pricingPresetAtom);
  const hasOwn = own !== undefined && own !== null;
  const presetRows = preset.data?.[spec.pricingKey];
  const state = hasOwn ? 'own' : preset.isPending ? 'loading' : Array.isArray(presetRows) ? 'preset' : 'unreadable';
  const panel = useRowsPanel(
    spec.pricingKey,
    (pricing) => {
      const stored = (pricing as Record<string, unknown>)[spec.pricingKey];
      return rowsOf(stored ?? (state === 'preset' ? presetRows : undefined)).map(spec.toDraft);
    },
    (rows: DraftRow[]) => spec.clean(rows.map(spec.fromDraft)),
    (pricing) => ((pricing as Record<string, unknown>)[spec.pricingKey] ?? null) === null && { state, presetRows: presetRows ?? null },
  );
  const locked = state === 'loading' || state === 'unreadable';
  const problems = spec.problems(panel.tidy, panel.label);
  const columns = spec.columns.map((column) => tableColumn(column, t));

  const edit = (index: number, field: string, value: unknown) =>
    panel.update(index, (row) => {
      if (sortedJson(row[field] ?? null) === sortedJson(value ?? null)) return row;
      const column = spec.columns.find((candidate) => draftField(candidate) === field);
      const next = { ...row, [field]: value };
      return spec.edited(next, column?.key ?? field, presetRowFor(spec, preset.data, next));
    });

  const id = `org-${spec.id}`;
  return (
    <LibraryPanel
      id={id}
      title={t(spec.titleKey)}
      help={t(spec.helpKey)}
      editable={editable}
      locked={locked}
      {...rowsPanelBar(panel, problems)}
    >
      {state === 'preset' && (
        <IxMessageBar id={`${id}-preset`} type="info" persistent>
          {t('org.presetList')}
        </IxMessageBar>
      )}
      {state === 'loading' && (
        <p id={`${id}-loading`} className="rk-muted">
          {t('common.loading')}
        </p>
      )}
      {state === 'unreadable' && (
        <IxMessageBar id={`${id}-no-preset`} type="warning" persistent>
          {t('org.presetUnreadable')}
        </IxMessageBar>
      )}
      {!locked && (
        <RowsTable
          id={id}
          columns={columns}
          rows={panel.working}
          editable={editable}
          generation={panel.generation}
          onEdit={edit}
          onRemove={panel.remove}
        />
      )}
      {editable && !locked && <AddButton id={`org-${spec.rowId}-add`} label={t(spec.addKey)} onClick={() => panel.add(spec.blank())} />}
    </LibraryPanel>
  );
}
