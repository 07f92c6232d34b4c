import { IxCheckbox } from './kit';
import { useAtomValue } from 'jotai';
import { useDeferredValue, useEffect, useRef, useState, type KeyboardEvent, type MouseEvent } from 'react';
import { useTranslation } from 'react-i18next';
import { useNavigate } from 'react-router';
import { currentVersionOf, openVersion, revisionNo } from '../data/jobModel';
import type { JobListItem } from '../data/records';
import { builtinAgentsByIdAtom, jobAgentName } from './builtinAgents';
import { formatDateTime, formatDuration, formatRelativeTime, localizedText, markdownExcerpt } from './format';
import { OpenVersionNote } from './OpenVersionNote';
import { JobStatusPill } from './StatusPills';
import { WithTooltip } from './WithTooltip';
import { markBidiControls } from './outsideText';

export interface JobSelection {
  selected: ReadonlySet<string>;
  onChange: (ids: string[], checked: boolean) => void;
}

export interface JobTableProps {
  jobs: readonly JobListItem[];
  selection?: JobSelection;
}

/** Rows drawn once the table has been painted (more than a tall window shows), and how many more follow. */
const FIRST_ROWS = 40;
const MORE_ROWS = 80;
/** A row of two lines, until a drawn row has been measured. */
const ROW_HEIGHT_GUESS = 60;

/** The rows a window of its height can show: the table's first frame draws those. */
const rowsInWindow = () => Math.ceil(window.innerHeight / ROW_HEIGHT_GUESS);

/**
 * How many of `total` rows to draw: the rows a window shows in the first frame, the first 40 once
 * that is painted (a deferred render), and more each time the space held for the rest comes near
 * the view. A list of hundreds opens as fast as a short one; the rows below cost nothing until
 * they are scrolled to. Another list (`listKey`: a filter, a job added or removed) starts again
 * from the first 40, so a filter after a long scroll does not draw every row at once. Where
 * nothing can tell (no intersection observer) every row is drawn.
 */
function useRowsInView(total: number, listKey: string) {
  const [counted, setWanted] = useState(() => (typeof IntersectionObserver === 'undefined' ? Infinity : FIRST_ROWS));
  const [wantedFor, setWantedFor] = useState(listKey);
  const wanted = wantedFor === listKey ? counted : Math.min(counted, FIRST_ROWS);
  if (wantedFor !== listKey) {
    setWantedFor(listKey);
    setWanted(wanted);
  }
  const drawn = useDeferredValue(wanted, Math.min(wanted, rowsInWindow()));
  const [rowHeight, setRowHeight] = useState(ROW_HEIGHT_GUESS);
  const body = useRef<HTMLTableSectionElement>(null);
  const rest = useRef<HTMLTableRowElement>(null);
  const more = drawn < total;
  useEffect(() => {
    const measured = body.current?.firstElementChild?.getBoundingClientRect().height;
    if (measured) setRowHeight(measured);
    const held = rest.current;
    // More rows are asked for only once those wanted are drawn.
    if (!more || !held || drawn !== wanted) return;
    // A new observer for each count: it reports at once whether the held space is still near.
    const observer = new IntersectionObserver((entries) => {
      if (entries.some((entry) => entry.isIntersecting)) setWanted((count) => count + MORE_ROWS);
    }, { rootMargin: '800px 0px' });
    observer.observe(held);
    return () => observer.disconnect();
  }, [drawn, wanted, more]);
  return { drawn, body, rest: more ? { ref: rest, height: (total - drawn) * rowHeight } : null };
}

export function JobTable({ jobs, selection }: JobTableProps) {
  const { t } = useTranslation();
  const navigate = useNavigate();
  const agentsById = useAtomValue(builtinAgentsByIdAtom);
  const rows = useRowsInView(jobs.length, jobs.map((job) => job.id).join('\n'));

  const selectedCount = selection ? jobs.filter((job) => selection.selected.has(job.id)).length : 0;
  const allSelected = jobs.length > 0 && selectedCount === jobs.length;
  const someSelected = selectedCount > 0 && !allSelected;

  const open = (id: string) => void navigate(`/jobs/${id}`);
  const toggle = (id: string) => selection?.onChange([id], !selection.selected.has(id));

  const onRowKeyDown = (event: KeyboardEvent<HTMLTableRowElement>, id: string) => {
    // Keys typed into the row's checkbox or links are theirs, not the row's.
    if (event.target !== event.currentTarget) return;
    if (event.key === 'Enter') {
      event.preventDefault();
      open(id);
    } else if (event.key === ' ') {
      event.preventDefault();
      if (selection) toggle(id);
      else open(id);
    }
  };

  const onSelectCellClick = (event: MouseEvent<HTMLTableCellElement>, id: string) => {
    event.stopPropagation();
    if (!(event.target as Element).closest('ix-checkbox')) toggle(id);
  };

  return (
    <div className="rk-table-scroll">
      {/* Only the rows near the view are drawn: the table tells assistive technology how many there are, and where each drawn one stands. */}
      <table className="ix-table ix-table-striped rk-table" aria-rowcount={jobs.length + 1}>
        <thead>
          <tr aria-rowindex={1}>
            {selection && (
              <th className="rk-col-select">
                <IxCheckbox
                  id="jobs-select-all"
                  aria-label={t('jobs.selectAll')}
                  checked={allSelected}
                  indeterminate={someSelected}
                  onCheckedChange={() => selection.onChange(jobs.map((job) => job.id), !allSelected)}
                />
              </th>
            )}
            <th>{t('jobs.colTitle')}</th>
            <th className="rk-col-status">{t('jobs.colStatus')}</th>
            <th className="rk-col-agent">{t('jobs.colAgent')}</th>
            <th className="rk-col-time">{t('jobs.colCreated')}</th>
            <th className="rk-col-duration">{t('jobs.colDuration')}</th>
          </tr>
        </thead>
        <tbody ref={rows.body}>
          {jobs.slice(0, rows.drawn).map((job, index) => {
            const selected = !!selection?.selected.has(job.id);
            const current = currentVersionOf(job, job.versions);
            const shownRevision = revisionNo(current);
            const pending = openVersion(job.versions);
            const agent = job.builtin_agent ? agentsById.get(job.builtin_agent) : undefined;
            const summary = job.builtin_agent ? localizedText(agent?.summary) : markdownExcerpt(job.instructions ?? '');
            const agentName = jobAgentName(job, agentsById, t('newJob.customAgent'));
            return (
              <tr
                key={job.id}
                id={`job-row-${job.id}`}
                aria-rowindex={index + 2}
                tabIndex={0}
                aria-label={markBidiControls(job.title)}
                aria-selected={selection ? selected : undefined}
                className={selected ? 'rk-table__row--selected' : undefined}
                onClick={() => open(job.id)}
                onKeyDown={(event) => onRowKeyDown(event, job.id)}
              >
                {selection && (
                  <td className="rk-col-select" onClick={(event) => onSelectCellClick(event, job.id)}>
                    <IxCheckbox
                      id={`job-select-${job.id}`}
                      aria-label={t('jobs.selectRow', { title: markBidiControls(job.title) })}
                      checked={selected}
                      onCheckedChange={(event) => selection.onChange([job.id], !!event.detail)}
                    />
                  </td>
                )}
                <td>
                  <div className="rk-row">
                    <span className="rk-table__title rk-ellipsis">{markBidiControls(job.title)}</span>
                    {shownRevision > 0 && (
                      <WithTooltip className="rk-version-no" text={t('versions.currentHelp', { n: shownRevision })}>
                        {t('versions.label', { n: shownRevision })}
                      </WithTooltip>
                    )}
                  </div>
                  {summary && <div className="rk-table__sub rk-ellipsis">{summary}</div>}
                </td>
                <td>
                  <JobStatusPill status={job.status} waiting={!!job.waiting_until} />
                  {pending && <OpenVersionNote revision={pending} />}
                </td>
                <td className="rk-col-agent" title={agentName}>
                  {agentName}
                </td>
                <td className="rk-col-time">
                  <WithTooltip text={formatDateTime(job.created_at)}>{formatRelativeTime(job.created_at)}</WithTooltip>
                </td>
                <td className="rk-col-duration rk-weak">{formatDuration(job.started_at, job.finished_at)}</td>
              </tr>
            );
          })}
          {rows.rest && (
            <tr ref={rows.rest.ref} className="rk-table__rest" aria-hidden="true" style={{ height: rows.rest.height }}>
              <td colSpan={selection ? 6 : 5} />
            </tr>
          )}
        </tbody>
      </table>
    </div>
  );
}
