import { IxButton, IxSelect, IxSelectItem, IxToggleButton } from '../ui/kit';
import type { ReactNode } from 'react';
import { useTranslation } from 'react-i18next';
import { revisionNo } from '../data/jobModel';
import { versionLabel, type VersionRow } from './versionLabel';

export type CompareSide = 'first' | 'second';

export interface CompareBarProps {
  /** The versions that may be compared, in order. */
  options: readonly VersionRow[];
  first: VersionRow;
  second: VersionRow;
  /** The version whose content is on screen. */
  showing: VersionRow;
  onPick: (side: CompareSide, revisionNo: number) => void;
  onSwap: () => void;
  /** The changes-only filter is on. */
  only: boolean;
  onOnly: (only: boolean) => void;
  /** Why the changes-only filter cannot be used now; given, it disables the toggle. */
  onlyBlocked?: string;
  summary?: ReactNode;
}

/** Picks the two versions of a compare. */
export function CompareBar({ options, first, second, showing, onPick, onSwap, only, onOnly, onlyBlocked, summary }: CompareBarProps) {
  const { t } = useTranslation();
  const picker = (side: CompareSide, picked: VersionRow) => (
    <IxSelect
      id={`compare-${side}`}
      className="rk-cmp-bar__pick"
      aria-label={t(side === 'first' ? 'compare.first' : 'compare.second')}
      value={String(revisionNo(picked))}
      onValueChange={(event) => {
        const value = String(event.detail ?? '');
        if (value !== '' && value !== String(revisionNo(picked))) onPick(side, Number(value));
      }}
    >
      {options.map((option) => (
        <IxSelectItem key={option.id} value={String(revisionNo(option))} label={versionLabel(t, option)} />
      ))}
    </IxSelect>
  );
  return (
    <div id="compare-bar" className="rk-cmp-bar" role="group" aria-label={t('compare.bar')}>
      <span className="rk-cmp-bar__pair">
        {picker('first', first)}
        <span className="rk-cmp-bar__against">{t('compare.against')}</span>
        {picker('second', second)}
      </span>
      <IxButton id="compare-swap" variant="subtle-primary" onClick={onSwap}>
        {t('compare.swap')}
      </IxButton>
      <span id="compare-only-why" className="rk-why" title={onlyBlocked}>
        <IxToggleButton
          id="compare-only"
          pressed={only}
          disabled={onlyBlocked !== undefined}
          onPressedChange={(event) => onOnly(Boolean(event.detail))}
        >
          {t('compare.onlyChanges')}
        </IxToggleButton>
      </span>
      <span id="compare-showing" className="rk-cmp-bar__showing">
        {t('compare.showing', { version: versionLabel(t, showing) })}
      </span>
      {summary !== undefined && summary !== null && <span className="rk-cmp-bar__summary">{summary}</span>}
    </div>
  );
}
