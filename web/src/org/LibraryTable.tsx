// The table the library panels share: one column list per panel, each column knowing its cell
// for administrators and its read-only text for members.
import { IxCheckbox, IxIconButton, IxInput, IxSelect, IxSelectItem } from '../ui/kit';
import { iconTrashcan } from '@siemens/ix-icons/icons';
import type { ReactNode } from 'react';
import { useTranslation } from 'react-i18next';
import { fieldValue } from '../ui/fieldValue';
import { firstCodePoints } from '../quote';
import { shownNumber, textOf } from './libraryText';
import { NumberField } from '../quote';

/** Sets one field of the row being edited. */
export type Edit = (field: string, value: unknown) => void;

export interface TableColumn<D> {
  key: string;
  header: string;
  /** Aliases, sizes and long texts get the room they need. */
  wide?: boolean;
  /** A unit's column needs only a few characters. */
  unit?: boolean;
  editor: (row: D, edit: Edit, id: string) => ReactNode;
  shown: (row: D) => ReactNode;
  /** Read-only numbers are aligned as numbers. */
  numeric?: boolean;
}

/** A row of the working copy with the key React tells it apart by. */
export interface Keyed<D> {
  key: number;
  row: D;
}

let nextKey = 0;
export const keyed = <D,>(rows: readonly D[]): Keyed<D>[] => rows.map((row) => ({ key: nextKey++, row }));
export const keyedRow = <D,>(row: D): Keyed<D> => ({ key: nextKey++, row });

/**
 * A text box of the kit. `keep` cuts what is typed (to a number of characters, to the characters
 * allowed); a cut text is put back into the box, which would otherwise keep showing what was typed.
 */
export function TextInput({ id, value, keep, label, placeholder, onChange }: {
  id: string;
  value: string;
  keep?: (typed: string) => string;
  label?: string;
  placeholder?: string;
  onChange: (value: string) => void;
}) {
  return (
    <IxInput
      id={id}
      className="rk-qe-cell"
      value={value}
      label={label}
      placeholder={placeholder}
      aria-label={label ? undefined : placeholder}
      onValueChange={(event) => {
        const typed = fieldValue(event);
        const kept = keep ? keep(typed) : typed;
        if (kept !== typed) (event.target as HTMLIxInputElement).value = kept;
        onChange(kept);
      }}
    />
  );
}

/** Keeps the first `max` characters (code points; the box's own limit would count UTF-16 units). */
export const upTo = (max: number | undefined) => (max === undefined ? undefined : (typed: string) => firstCodePoints(typed, max));

export function textColumn<D>(key: string, header: string, options: { max?: number; field?: string; strong?: boolean; dim?: boolean; wide?: boolean; unit?: boolean } = {}): TableColumn<D> {
  const field = options.field ?? key;
  const value = (row: D) => textOf((row as Record<string, unknown>)[field]);
  return {
    key,
    header,
    wide: options.wide ?? (options.max !== undefined && options.max >= 200),
    unit: options.unit,
    editor: (row, edit, id) => <TextInput id={id} value={value(row)} keep={upTo(options.max)} onChange={(text) => edit(field, text)} />,
    shown: (row) => (options.strong ? <strong>{value(row)}</strong> : options.dim ? <span className="rk-muted">{value(row)}</span> : value(row)),
  };
}

export function numberColumn<D>(key: string, header: string, options: { emptyAs?: number; placeholder?: string; unit?: string } = {}): TableColumn<D> {
  const value = (row: D) => (row as Record<string, unknown>)[key] as number | undefined;
  return {
    key,
    header,
    numeric: true,
    editor: (row, edit, id) => (
      <NumberField
        id={id}
        value={value(row)}
        placeholder={options.placeholder}
        unit={options.unit}
        onChange={(number) => edit(key, number ?? options.emptyAs)}
      />
    ),
    shown: (row) => shownNumber(value(row)),
  };
}

export function selectColumn<D>(key: string, header: string, options: readonly string[], label: (option: string) => string): TableColumn<D> {
  const value = (row: D) => textOf((row as Record<string, unknown>)[key]);
  return {
    key,
    header,
    editor: (row, edit, id) => (
      <IxSelect id={id} className="rk-qe-cell" value={value(row)} aria-label={header} onValueChange={(event) => edit(key, fieldValue(event))}>
        {options.map((option) => (
          <IxSelectItem key={option} value={option} label={label(option)} />
        ))}
      </IxSelect>
    ),
    shown: (row) => (value(row) === '' ? '' : options.includes(value(row)) ? label(value(row)) : value(row)),
  };
}

export function checkColumn<D>(key: string, header: string): TableColumn<D> {
  const value = (row: D) => (row as Record<string, unknown>)[key] === true;
  return {
    key,
    header,
    editor: (row, edit, id) => <IxCheckbox id={id} aria-label={header} checked={value(row)} onCheckedChange={(event) => edit(key, event.detail === true)} />,
    shown: (row) => (value(row) ? '✓' : ''),
  };
}

const widthClass = <D,>(column: TableColumn<D>) => (column.wide ? 'rk-org-wide' : column.unit ? 'rk-org-unit' : undefined);

export interface RowsTableProps<D> {
  /** The panel's id; the table is `<id>-table`, a cell `<id>-<row>-<column>`. */
  id: string;
  columns: readonly TableColumn<D>[];
  rows: readonly Keyed<D>[];
  /** Rows left out by a search. */
  visible?: (row: D) => boolean;
  editable: boolean;
  generation: number;
  onEdit: (index: number, field: string, value: unknown) => void;
  onRemove: (index: number) => void;
}

export function RowsTable<D>({ id, columns, rows, visible, editable, generation, onEdit, onRemove }: RowsTableProps<D>) {
  const { t } = useTranslation();
  return (
    <div className="rk-org-table-wrap">
      <table id={`${id}-table`} className="rk-table rk-org-table">
        <thead>
          <tr>
            {columns.map((column) => (
              <th key={column.key} className={widthClass(column)}>
                {column.header}
              </th>
            ))}
            {editable && <th aria-label={t('quoteEditor.remove')} />}
          </tr>
        </thead>
        <tbody key={generation}>
          {rows.map(({ key, row }, index) =>
            visible && !visible(row) ? null : (
              <tr key={key} id={`${id}-row-${index}`} className={editable ? undefined : 'rk-org-row--shown'}>
                {columns.map((column) => (
                  <td
                    key={column.key}
                    className={[widthClass(column), !editable && column.numeric && 'rk-org-num'].filter(Boolean).join(' ') || undefined}
                  >
                    {editable ? column.editor(row, (field, value) => onEdit(index, field, value), `${id}-${index}-${column.key}`) : column.shown(row)}
                  </td>
                ))}
                {editable && (
                  <td>
                    <IxIconButton
                      id={`${id}-${index}-remove`}
                      icon={iconTrashcan}
                      variant="subtle-tertiary"
                      size="24"
                      aria-label={t('quoteEditor.remove')}
                      title={t('quoteEditor.remove')}
                      onClick={() => onRemove(index)}
                    />
                  </td>
                )}
              </tr>
            ),
          )}
        </tbody>
      </table>
    </div>
  );
}

/** The rows with the one at `index` changed; the others kept as they are. */
export function withField<D>(rows: readonly Keyed<D>[], index: number, change: (row: D) => D): Keyed<D>[] {
  return rows.map((entry, at) => (at === index ? { key: entry.key, row: change(entry.row) } : entry));
}
