import type { ReactNode } from 'react';
import { useTranslation } from 'react-i18next';
import type { TextDiffPart } from './textDiff';

export type ChangeTag = 'added' | 'removed' | 'changed';

/** One line of a change entry. */
export type ChangeLine =
  | { kind: 'value'; label: string; before: string; after: string; words?: readonly TextDiffPart[] }
  | { kind: 'changed'; label: string }
  | { kind: 'added'; text: string }
  | { kind: 'removed'; text: string }
  | { kind: 'more'; count: number }
  | { kind: 'text'; text: string };

export interface ChangeEntry {
  title: string;
  tag?: ChangeTag;
  /** The label of the version that made the change, in compares over several steps. */
  madeBy?: string;
  lines: readonly ChangeLine[];
}

export interface ChangeListProps {
  entries: readonly ChangeEntry[];
  from: string;
  to: string;
  /** Shown when there are no entries. */
  same?: string;
  /** Shown under a non-empty list. */
  more?: ReactNode;
  onPick: (index: number) => void;
}

/** Word runs: unchanged as text, removed struck out, added marked as inserted. */
export function DiffWords({ parts }: { parts: readonly TextDiffPart[] }) {
  return (
    <>
      {parts.map((part, index) =>
        part.kind === 'same' ? (
          <span key={index}>{part.text}</span>
        ) : part.kind === 'removed' ? (
          <del key={index} className="rk-cmp-old">
            {part.text}
          </del>
        ) : (
          <ins key={index} className="rk-cmp-new">
            {part.text}
          </ins>
        ),
      )}
    </>
  );
}

function Line({ line }: { line: ChangeLine }) {
  const { t } = useTranslation();
  const shown = (text: string) => (text === '' ? t('compare.empty') : text);
  switch (line.kind) {
    case 'value':
      return (
        <span className="rk-cmp-line">
          <span className="rk-cmp-line__label">{line.label}</span>{' '}
          {line.words ? (
            <DiffWords parts={line.words} />
          ) : (
            <>
              <span className="rk-cmp-old">{shown(line.before)}</span>
              {' → '}
              <span className="rk-cmp-new">{shown(line.after)}</span>
            </>
          )}
        </span>
      );
    case 'changed':
      return (
        <span className="rk-cmp-line">
          <span className="rk-cmp-line__label">{line.label}</span> <span className="rk-cmp-new">{t('compare.replaced')}</span>
        </span>
      );
    case 'added':
      return (
        <span className="rk-cmp-line">
          {'+ '}
          <span className="rk-cmp-new">{line.text}</span>
        </span>
      );
    case 'removed':
      return (
        <span className="rk-cmp-line">
          {'\u2212 '}
          <span className="rk-cmp-old">{line.text}</span>
        </span>
      );
    case 'more':
      return <span className="rk-cmp-line rk-cmp-line--more">{t('compare.more', { count: line.count })}</span>;
    case 'text':
      return <span className="rk-cmp-line">{line.text}</span>;
  }
}

/** The list of changes beside a compare; picking an entry lands on it. */
export function ChangeList({ entries, from, to, same, more, onPick }: ChangeListProps) {
  const { t } = useTranslation();
  return (
    <aside id="compare-list" className="rk-cmp-list" aria-label={t('compare.changes')}>
      <div className="rk-cmp-list__head">
        <span className="rk-cmp-list__title">{t('compare.changes')}</span>
        <span className="rk-cmp-list__dir">{t('compare.direction', { from, to })}</span>
      </div>
      {entries.length === 0 ? (
        <p className="rk-cmp-list__same">{same ?? t('compare.same')}</p>
      ) : (
        <>
          <ol className="rk-cmp-list__entries">
            {entries.map((entry, index) => (
              <li key={index}>
                <button type="button" id={`compare-entry-${index}`} className="rk-cmp-entry" onClick={() => onPick(index)}>
                  <span className="rk-cmp-entry__head">
                    <span className="rk-cmp-entry__title">{entry.title}</span>
                    {entry.tag && <span className={`rk-cmp-entry__tag rk-cmp-entry__tag--${entry.tag}`}>{t(`compare.${entry.tag}`)}</span>}
                    {entry.madeBy && <span className="rk-cmp-entry__by">{entry.madeBy}</span>}
                  </span>
                  {entry.lines.map((line, lineIndex) => (
                    <Line key={lineIndex} line={line} />
                  ))}
                </button>
              </li>
            ))}
          </ol>
          {more !== undefined && more !== null && <p id="compare-list-more">{more}</p>}
        </>
      )}
    </aside>
  );
}
