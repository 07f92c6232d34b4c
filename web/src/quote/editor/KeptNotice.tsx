import { IxButton, IxMessageBar } from '../../ui/kit';
import { useState, type ReactNode } from 'react';
import { useTranslation } from 'react-i18next';
import type { Job } from '../../data/records';
import { hasText } from '../../i18n/outsideText';
import { RATE_SCOPES } from '../fields';
import { printable } from '../quoteChanges';
import { changePathLabel, describeChangePath } from '../quoteChangeLines';
import type { Doc } from '../records';
import type { KeptChoice, KeptConflict } from './keptMerge';
import type { KeptOffer } from './useKeptEdits';

export interface KeptNoticeProps {
  offer: KeptOffer;
  /** The version being edited. */
  version: Job;
  /** The document being edited, which names the values both versions changed. */
  doc: Doc;
  /** Keeps the edits, with the user's choice for each value both versions changed. */
  onKeep: (choices: ReadonlyMap<string, KeptChoice>) => void;
  onDiscard: () => void;
}

const isRate = (key: string) => Object.hasOwn(RATE_SCOPES, key);

/** Tells the user of edits kept from an earlier page: restored, or made on another version, to keep or drop. */
export function KeptNotice({ offer, version, doc, onKeep, onDiscard }: KeptNoticeProps) {
  const { t } = useTranslation();
  const discard = (
    <IxButton id="qe-kept-discard" variant="subtle-primary" onClick={onDiscard}>
      {t('quoteEditor.keptDiscard')}
    </IxButton>
  );
  if (offer.kind === 'restored') {
    return (
      <IxMessageBar id="quote-editor-kept" type="info" persistent>
        <div className="rk-qe-kept">
          <span>{t('quoteEditor.keptRestored')}</span>
          {discard}
        </div>
      </IxMessageBar>
    );
  }
  const names = { from: `R${offer.kept.revision}`, to: `R${version.revision_no ?? 0}` };
  if (offer.conflicts) return <KeptConflicts key={offer.conflicts.map((conflict) => conflict.key).join('\n')} conflicts={offer.conflicts} names={names} doc={doc} onKeep={onKeep} discard={discard} />;
  return (
    <IxMessageBar id="quote-editor-kept" type="warning" persistent>
      <div className="rk-qe-kept">
        <span>{t('quoteEditor.keptMoved', names)}</span>
        <IxButton id="qe-kept-keep" variant="primary" onClick={() => onKeep(new Map())}>
          {t('quoteEditor.keptKeep')}
        </IxButton>
        {discard}
      </div>
    </IxMessageBar>
  );
}

/** The values both versions changed, each with the two to choose from; Keep waits for every choice. */
function KeptConflicts({ conflicts, names, doc, onKeep, discard }: {
  conflicts: KeptConflict[];
  names: { from: string; to: string };
  doc: Doc;
  onKeep: (choices: ReadonlyMap<string, KeptChoice>) => void;
  discard: ReactNode;
}) {
  const { t } = useTranslation();
  const [choices, setChoices] = useState<ReadonlyMap<string, KeptChoice>>(new Map());
  const label = (path: string) =>
    changePathLabel(describeChangePath(path, doc, isRate), (keys, fallback) => {
      const found = keys.find((key) => hasText(key));
      return found ? t(found) : fallback;
    });
  // A whole row stands for itself by its name in the label: it is there, changed, or removed.
  const shown = (value: unknown) => {
    if (value === undefined) return t('quoteEditor.keptRemoved');
    if (value !== null && typeof value === 'object' && !Array.isArray(value)) return t('quoteEditor.keptRowChanged');
    return printable(value) || '—';
  };
  const choice = (at: number, conflict: KeptConflict, side: KeptChoice) => (
    <IxButton
      id={`qe-kept-conflict-${at}-${side}`}
      variant={choices.get(conflict.key) === side ? 'primary' : 'subtle-primary'}
      onClick={() => setChoices((previous) => new Map(previous).set(conflict.key, side))}
    >
      {side === 'mine' ? t('quoteEditor.keptMine', { ...names, value: shown(conflict.mine) }) : t('quoteEditor.keptTheirs', { ...names, value: shown(conflict.theirs) })}
    </IxButton>
  );
  return (
    <IxMessageBar id="quote-editor-kept" type="warning" persistent>
      <div className="rk-stack">
        <span>{t('quoteEditor.keptConflicts', names)}</span>
        <ul id="qe-kept-conflicts">
          {conflicts.map((conflict, at) => (
            <li key={conflict.key} className="rk-qe-kept">
              <span id={`qe-kept-conflict-${at}`}>{label(conflict.path)}</span>
              {choice(at, conflict, 'mine')}
              {choice(at, conflict, 'theirs')}
            </li>
          ))}
        </ul>
        <div className="rk-qe-kept">
          <IxButton id="qe-kept-keep" variant="primary" disabled={conflicts.some((conflict) => !choices.has(conflict.key))} onClick={() => onKeep(choices)}>
            {t('quoteEditor.keptKeep')}
          </IxButton>
          {discard}
        </div>
      </div>
    </IxMessageBar>
  );
}
