import { IxMessageBar } from '../ui/kit';
import { useTranslation } from 'react-i18next';
import { AddButton, LibraryPanel } from './LibraryPanel';
import { RowsTable, selectColumn, textColumn, type TableColumn } from './LibraryTable';
import { blankProcess, LEVELS, processDraft, processProblems, PROCESS_NAME_MAX, tidyProcess, usesLevels, type ProcessDraft } from './libraryRules';
import { shownNumber } from './libraryText';
import { NumberField, PROCESS_METHODS } from '../quote';
import { rowsOf, rowsPanelBar, rowsPanelTable, useRowsPanel } from './usePricingPanel';

/** The labour rate a process without its own rate is priced at, while the organisation has none. */
const DEFAULT_LABOR_RATE = 50;

const LEVEL_HEADERS = { simple: 'org.levelSimple', normal: 'org.levelNormal', complex: 'org.levelComplex' } as const;

/** Process times and rates: by cut, bend, length, area, count, or an estimate. */
export function ProcessesEditor({ editable }: { editable: boolean }) {
  const { t } = useTranslation();
  const panel = useRowsPanel(
    'processes',
    (pricing) => rowsOf(pricing.processes).map(processDraft),
    (rows: ProcessDraft[]) => rows.map(tidyProcess),
  );
  const problems = processProblems(panel.tidy);
  const laborRate = typeof panel.pricing.labor_rate === 'number' ? panel.pricing.labor_rate : DEFAULT_LABOR_RATE;
  const cutWithoutRate = panel.tidy.some((row) => row.method === 'cut' && row.rate === undefined);
  const withValue = (value: number | undefined, unit: string) => (value === undefined ? '' : `${shownNumber(value)} ${unit}`);

  const levelColumns = LEVELS.map(
    (level): TableColumn<ProcessDraft> => ({
      key: level,
      header: t(LEVEL_HEADERS[level]),
      numeric: true,
      editor: (row, edit, id) =>
        usesLevels(row.method) ? (
          <NumberField
            id={id}
            value={row.levels[level]}
            unit={t(`org.levelUnit.${row.method}`)}
            onChange={(value) => {
              const levels = { ...row.levels };
              if (value === undefined) delete levels[level];
              else levels[level] = value;
              edit('levels', levels);
            }}
          />
        ) : (
          '—'
        ),
      shown: (row) => (usesLevels(row.method) ? withValue(row.levels[level], t(`org.levelUnit.${row.method}`)) : '—'),
    }),
  );

  const columns: TableColumn<ProcessDraft>[] = [
    textColumn('name', t('org.processName'), { max: PROCESS_NAME_MAX }),
    selectColumn('method', t('org.method'), PROCESS_METHODS, (method) => t(`org.methods.${method}`)),
    ...levelColumns,
    {
      key: 'setup_h',
      header: t('org.setup'),
      numeric: true,
      editor: (row, edit, id) =>
        row.method === 'estimate' ? '—' : <NumberField id={id} value={row.setup_h} unit="h" onChange={(value) => edit('setup_h', value)} />,
      shown: (row) => (row.method === 'estimate' ? '' : withValue(row.setup_h, 'h')),
    },
    {
      key: 'rate',
      header: t('org.rate'),
      numeric: true,
      editor: (row, edit, id) => <NumberField id={id} value={row.rate} placeholder={String(laborRate)} onChange={(value) => edit('rate', value)} />,
      shown: (row) => shownNumber(row.rate ?? laborRate),
    },
    textColumn('aliases', t('org.aliases'), { field: 'aliasesText', wide: true }),
    textColumn('note', t('org.note')),
  ];

  return (
    <LibraryPanel
      id="org-processes"
      title={t('org.processes')}
      help={t('org.processesHelp')}
      editable={editable}
      {...rowsPanelBar(panel, problems)}
    >
      {editable && cutWithoutRate && (
        <IxMessageBar id="org-cut-rate-hint" type="info" persistent>
          {t('org.cutRateHint')}
        </IxMessageBar>
      )}
      <RowsTable
        id="org-processes"
        columns={columns}
        editable={editable}
        {...rowsPanelTable(panel)}
      />
      {editable && <AddButton id="org-process-add" label={t('org.addProcess')} onClick={() => panel.add(blankProcess())} />}
    </LibraryPanel>
  );
}
