// The first screen of a pack version: counts and totals, the actions on the whole pack, one row
// per part and per other, and the footer with the sheet estimate, missing processes and notes.
import { iconWarning } from '@siemens/ix-icons/icons';
import { IxIcon, IxMessageBar, IxPill } from '../ui/kit';
import type { KeyboardEvent, ReactNode } from 'react';
import { useTranslation } from 'react-i18next';
import { Link } from 'react-router';
import type { Job, JobArtifact } from '../data/records';
import type { ContinueRest } from './packTabProps';
import { countPartComments, partAnchor, type ReviewBinding } from '../review';
import { MarksReadError } from './MarkControls';
import { ConstructList, MarkCell, PackStatusPill, PartTitleCell, ReviewCountChips, RowCommentButton, Segments } from './PackCells';
import { PackActions } from './PackActions';
import type { PackDocument, PackNote, PackOther, PackPart, PackStock } from './packDocument';
import { fixedText, pairText, packNumber } from './packNumbers';
import { reviewCounts, type SplitNotes } from './packNotes';
import { packCounts, shownConstructs } from './packParts';
import { levelLabel, partialReasonLabel, PACK_LEVELS } from './packVocabulary';
import type { PackMarks } from './usePackMarks';
import { ReadStale } from '../ui/ReadFailed';

export type CompareState = 'added' | 'changed' | 'same' | 'pending';

export interface GoneRowData {
  id: string;
  after: string | null;
  text: string;
  onOpen?: () => void;
}

export interface OverviewCompare {
  state: (id: string) => CompareState | undefined;
  tags: (id: string) => ReactNode;
  only: boolean;
  gone: readonly GoneRowData[];
}

export interface PackOverviewProps {
  job: Job;
  pack: PackDocument;
  notes: SplitNotes;
  byName: ReadonlyMap<string, JobArtifact>;
  /** Every visible output, a name given twice included: what the downloads take. No action row without them. */
  outputs?: readonly JobArtifact[];
  onOpenPart: (id: string) => void;
  onOpenFile: (artifact: JobArtifact) => void;
  review?: ReviewBinding;
  continueRest?: ContinueRest;
  marks?: PackMarks;
  compare?: OverviewCompare;
}

type Column = 'compare' | 'comment' | 'status' | 'part' | 'material' | 'quantity' | 'flat' | 'review' | 'mark';

export function packColumns({ compare, review, marks }: Pick<PackOverviewProps, 'compare' | 'review' | 'marks'>): Column[] {
  const columns: Column[] = [];
  if (compare) columns.push('compare');
  if (review) columns.push('comment');
  columns.push('status', 'part', 'material', 'quantity', 'flat');
  if (!compare) columns.push('review');
  if (marks) columns.push('mark');
  return columns;
}

const COLUMN_CLASS: Partial<Record<Column, string>> = {
  compare: 'rk-pack-col-cmp',
  comment: 'rk-pack-col-comment',
  status: 'rk-pack-col-status',
  quantity: 'rk-pack-col-quantity rk-num',
  flat: 'rk-pack-col-flat rk-num',
  review: 'rk-pack-col-review',
  mark: 'rk-pack-col-mark',
};
const REASON_COLUMNS: readonly Column[] = ['material', 'quantity', 'flat'];

/** The general notes grouped by level: the known levels first, then others as they appear. */
export function notesByLevel(notes: readonly PackNote[]): [string, PackNote[]][] {
  const groups = new Map<string, PackNote[]>(PACK_LEVELS.map((level) => [level, []]));
  for (const note of notes) {
    const list = groups.get(note.level) ?? [];
    list.push(note);
    groups.set(note.level, list);
  }
  return [...groups].filter(([, list]) => list.length > 0);
}

export function stockText(row: PackStock, t: (key: string, values?: Record<string, unknown>) => string): string {
  return [
    `${row.material} ${packNumber(row.thickness, 'a stock thickness')} mm`,
    t('pack.stockPieces', { count: packNumber(row.pieces, 'a stock piece count') }),
    `${fixedText(row.area_m2, 2, 'a stock area')} m²`,
    pairText(row.sheet, 'a sheet size'),
    t('pack.stockSheets', { count: packNumber(row.sheets, 'a sheet count') }),
  ].join(' · ');
}

/** Opens on Enter or Space only when the row itself has the focus, not a button inside it. */
const openOnKey = (open: () => void) => (event: KeyboardEvent<HTMLTableRowElement>) => {
  if (event.target !== event.currentTarget || (event.key !== 'Enter' && event.key !== ' ')) return;
  event.preventDefault();
  open();
};

export function GoneRow({ row, span }: { row: GoneRowData; span: number }) {
  const open = row.onOpen;
  return (
    <tr
      data-part={row.id}
      className={open ? 'rk-pack-row rk-pack-row--gone' : 'rk-pack-row rk-pack-row--gone rk-pack-row--static'}
      tabIndex={open ? 0 : undefined}
      onClick={open}
      onKeyDown={open && openOnKey(open)}
    >
      <td colSpan={span}>{row.text}</td>
    </tr>
  );
}

/** A row of the table with its own modifiers and the one of its compare state. */
const rowClass = (state: CompareState | undefined, ...modifiers: string[]) =>
  ['rk-pack-row', ...modifiers, state === 'changed' ? 'rk-pack-row--changed' : state === 'added' ? 'rk-pack-row--added' : undefined].filter(Boolean).join(' ');

export function PackOverview(props: PackOverviewProps) {
  const { job, pack, notes, byName, outputs, onOpenPart, onOpenFile, review, continueRest, marks, compare } = props;
  const { t } = useTranslation();
  const columns = packColumns(props);
  const counts = packCounts(pack);
  const unfinished = counts.unfinished;
  const hidden = (id: string) => Boolean(compare?.only) && compare?.state(id) === 'same';
  const goneAfter = (after: string | null) => (compare?.gone ?? []).filter((row) => row.after === after);
  const rowIds = new Set([...pack.parts.map((p) => p.id), ...pack.others.map((o) => o.id)]);
  const gone = (after: string | null) => goneAfter(after).map((row, i) => <GoneRow key={`gone-${after}-${i}`} row={row} span={columns.length} />);
  const placed = new Set<string>();
  const goneOnce = (id: string) => {
    if (placed.has(id)) return null;
    placed.add(id);
    return gone(id);
  };
  const orphanAfters = [...new Set((compare?.gone ?? []).map((row) => row.after).filter((after): after is string => after !== null && !rowIds.has(after)))];

  const commentOn = (id: string, other: boolean) => (review?.comment ? () => review.comment!(partAnchor({ id, other }, 'overview')) : undefined);

  const partCell = (column: Column, part: PackPart): ReactNode => {
    switch (column) {
      case 'compare':
        return <td key={column}>{compare?.tags(part.id)}</td>;
      case 'comment':
        return (
          <td key={column} onClick={(event) => event.stopPropagation()}>
            <RowCommentButton label={part.id} count={countPartComments(review?.drafts ?? [], part.id)} onComment={commentOn(part.id, false)} />
          </td>
        );
      case 'status':
        return (
          <td key={column}>
            <span className="rk-pack-status">
              <PackStatusPill status={part.status} />
              {part.flags.includes('scan') && (
                <IxPill variant="info" outline>
                  {t('pack.scan')}
                </IxPill>
              )}
            </span>
          </td>
        );
      case 'part':
        return (
          <th key={column} scope="row">
            <PartTitleCell id={part.id} name={part.name} />
          </th>
        );
      case 'material':
        return (
          <td key={column}>
            <Segments texts={[part.material, `${packNumber(part.thickness, 'a thickness')} mm`, part.finish]} />
          </td>
        );
      case 'quantity':
        return (
          <td key={column} className="rk-num">
            {packNumber(part.quantity, 'a quantity')}
          </td>
        );
      case 'flat':
        return (
          <td key={column} className="rk-num">
            {pairText(part.flat.size, 'a flat size')}
          </td>
        );
      case 'review':
        return (
          <td key={column}>
            <ReviewCountChips counts={reviewCounts(part, notes.byPart.get(part.id) ?? [])} />
          </td>
        );
      case 'mark':
        return (
          <td key={column}>
            <MarkCell mark={marks?.of(part.id)} />
          </td>
        );
    }
  };

  const otherCells = (other: PackOther): ReactNode[] => {
    const cells: ReactNode[] = [];
    for (let i = 0; i < columns.length; i++) {
      const column = columns[i]!;
      if (REASON_COLUMNS.includes(column)) {
        let span = 1;
        while (REASON_COLUMNS.includes(columns[i + span]!)) span++;
        const constructs = shownConstructs(other);
        cells.push(
          <td key={column} colSpan={span}>
            <span className="rk-pack-reason" lang={pack.locale}>
              {other.reason}
            </span>
            {constructs && <ConstructList codes={constructs} />}
          </td>,
        );
        i += span - 1;
        continue;
      }
      if (column === 'compare') cells.push(<td key={column}>{compare?.tags(other.id)}</td>);
      else if (column === 'comment')
        cells.push(
          <td key={column}>
            <RowCommentButton label={other.id} count={countPartComments(review?.drafts ?? [], other.id)} onComment={commentOn(other.id, true)} />
          </td>,
        );
      else if (column === 'status') cells.push(<td key={column}><PackStatusPill status={other.kind} /></td>);
      else if (column === 'part')
        cells.push(
          <th key={column} scope="row">
            <PartTitleCell id={other.id} name={other.name} />
          </th>,
        );
      else cells.push(<td key={column} />);
    }
    return cells;
  };

  const headers: Record<Column, string> = {
    compare: t('compare.partState'),
    comment: t('review.comment'),
    status: t('pack.col.status'),
    part: `${t('pack.col.id')} · ${t('pack.col.name')}`,
    material: `${t('pack.col.material')} · ${t('pack.col.thickness')} · ${t('pack.col.finish')}`,
    quantity: t('pack.col.quantity'),
    flat: t('pack.col.flatSize'),
    review: t('pack.col.review'),
    mark: t('pack.mark.column'),
  };
  const tableClass = ['ix-table ix-table-striped rk-table rk-pack-table', review && 'rk-pack-table--review', compare && 'rk-pack-table--compare'].filter(Boolean).join(' ');
  const general = notesByLevel(notes.general);
  const hasFooter = pack.stock.length > 0 || pack.missing_processes.length > 0 || general.length > 0;

  return (
    <div id="pack-overview">
      {pack.partial && (
        <IxMessageBar id="pack-partial" type="warning" persistent>
          <strong className="rk-pack-partial__reason">{partialReasonLabel(t, pack.partial.reason)}</strong>{' '}
          {unfinished > 0 ? t('pack.partialAfter', { count: unfinished }) : t('pack.partialAfterNone')}
        </IxMessageBar>
      )}
      <div className="rk-panel">
        <div className="rk-pack-summary">
          <span id="pack-counts" className="rk-pack-counts">
            {(['sheet', 'manual', 'other', 'unfinished'] as const).map((key) => (
              <span key={key} className={counts[key] === 0 ? 'rk-pack-count rk-pack-count--zero' : 'rk-pack-count'}>
                {t(`pack.counts.${key}`)} <strong>{counts[key]}</strong>
              </span>
            ))}
          </span>
          <span id="pack-totals" className="rk-pack-totals">
            {t('pack.totals', { pieces: packNumber(pack.totals.pieces, 'the piece total'), mass: fixedText(pack.totals.mass_kg, 2, 'the mass total') })}
          </span>
          {marks?.stale && <ReadStale id="pack-marks-stale" read={marks.stale} />}
          {marks && pack.parts.length > 0 && (marks.failed ? <MarksReadError onRetry={marks.retry} /> : marks.ready && (
            <span id="pack-checked" className={marks.checked === marks.total ? 'rk-pack-checked rk-pack-checked--all' : 'rk-pack-checked'}>
              {t('pack.mark.count', { x: marks.checked, y: marks.total })}
            </span>
          ))}
        </div>
        {!compare && outputs && <PackActions job={job} pack={pack} outputs={outputs} byName={byName} onOpenFile={onOpenFile} continueRest={continueRest} marks={marks} />}
        <div className="rk-table-scroll">
          <table id="pack-table" className={tableClass}>
            <thead>
              <tr>
                {columns.map((column) => (
                  <th key={column} className={COLUMN_CLASS[column]} scope="col">
                    {headers[column]}
                  </th>
                ))}
              </tr>
            </thead>
            <tbody>
              {gone(null)}
              {pack.parts.map((part, i) => {
                const open = () => onOpenPart(part.id);
                return [
                  !hidden(part.id) && (
                    <tr key={`part-${i}`} data-part={part.id} className={rowClass(compare?.state(part.id))} tabIndex={0} onClick={open} onKeyDown={openOnKey(open)}>
                      {columns.map((column) => partCell(column, part))}
                    </tr>
                  ),
                  goneOnce(part.id),
                ];
              })}
              {pack.others.map((other, i) => [
                !hidden(other.id) && (
                  <tr key={`other-${i}`} data-part={other.id} className={rowClass(compare?.state(other.id), 'rk-pack-row--static')}>
                    {otherCells(other)}
                  </tr>
                ),
                goneOnce(other.id),
              ])}
              {orphanAfters.map((after) => gone(after))}
            </tbody>
          </table>
        </div>
        {hasFooter && (
          <footer id="pack-footer" className="rk-pack-footer">
            {pack.stock.length > 0 && (
              <dl>
                <dt>{t('pack.stock')}</dt>
                <dd>
                  {pack.stock.map((row, i) => (
                    <span key={i} className="rk-num">
                      {stockText(row, t)}
                    </span>
                  ))}
                </dd>
              </dl>
            )}
            {pack.missing_processes.length > 0 && (
              <ul className="rk-pack-footer__missing">
                {pack.missing_processes.map((name, i) => (
                  <li key={i}>
                    <IxIcon name={iconWarning} size="16" />
                    {t('pack.missingProcess', { name })} <Link to="/organization">{t('pack.orgSettings')}</Link>
                  </li>
                ))}
              </ul>
            )}
            {general.length > 0 && (
              <dl>
                {general.map(([level, list]) => [
                  <dt key={`t-${level}`}>{levelLabel(t, level)}</dt>,
                  <dd key={`d-${level}`}>
                    {list.map((note, i) => (
                      <span key={i} lang={pack.locale}>
                        {note.text}
                      </span>
                    ))}
                  </dd>,
                ])}
              </dl>
            )}
          </footer>
        )}
      </div>
    </div>
  );
}
