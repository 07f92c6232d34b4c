import { IxButton, IxCheckbox, IxMessageBar } from '../ui/kit';
import { useAtomValue } from 'jotai';
import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { Link } from 'react-router';
import type { OrgSuggestion } from '../data/records';
import { outsideText } from '../i18n/outsideText';
import { formatRelativeTime } from '../ui/format';
import { jobLink } from '../ui/jobLink';
import { failedRead, ReadFailed, ReadStale, staleRead } from '../ui/ReadFailed';
import { showErrorToast, showSuccessToast } from '../ui/toast';
import { NumberField, round } from '../quote/editor/NumberField';
import { LIBRARY_KINDS, orgSettingsAtom, pricingPresetAtom, type LibraryKind, type OrgPricing, type PricingPreset } from '../quote';
import {
  alertShare,
  changeSize,
  correctedItems,
  currentEntry,
  displayValue,
  entryName,
  fieldLabel,
  isCorrectable,
  isNumber,
  isStale,
  mergedItems,
  nameConflicts,
  settingsForm,
  suggestionChanges,
  type Corrections,
  type Entry,
  type FieldChange,
} from './suggestionChecks';
import { reviewSuggestionsAtom, suggestionsAtom } from './suggestions';


interface RowProps {
  suggestion: OrgSuggestion;
  listed: readonly OrgSuggestion[];
  pricing: OrgPricing | null | undefined;
  pricingLoaded: boolean;
  preset: PricingPreset | undefined;
  /** The preset is known, or failed to load and counts as empty. */
  presetSettled: boolean;
  editable: boolean;
  selected: boolean;
  onSelect: (selected: boolean) => void;
  corrections: ReadonlyMap<string, number> | undefined;
  onCorrect: (field: string, value: number | undefined) => void;
}

function SuggestionRow({ suggestion, listed, pricing, pricingLoaded, preset, presetSettled, editable, selected, onSelect, corrections, onCorrect }: RowProps) {
  const { t } = useTranslation();
  const library = suggestion.library as LibraryKind;
  const id = `org-suggestion-${suggestion.id}`;
  const present = currentEntry(pricing, suggestion, preset);
  const changes = suggestionChanges(suggestion, present);
  const deleting = suggestion.op === 'delete';
  const stale = pricingLoaded && presetSettled && isStale(suggestion, present);
  const share = alertShare(pricing);
  const size = deleting ? null : changeSize(changes, share);
  const conflicts = nameConflicts(suggestion, pricing, preset, listed);
  const deleteFirst = conflicts.find((conflict) => conflict.deletion);
  const heldBy = conflicts.find((conflict) => !conflict.deletion);
  const item = (suggestion.item ?? null) as Entry | null;
  const name = entryName(t, library, item ?? present, suggestion.key);
  const settingsShape = library === 'settings' ? settingsForm(suggestion.key) : null;

  // A settings percentage shows as × 100; a rule with a unit shows it.
  const shown = (field: string, value: unknown) => {
    if (settingsShape && field === 'value' && isNumber(value)) {
      if (settingsShape.percent) return `${round(value * 100, 4)} %`;
      if (settingsShape.unit) return `${value} ${settingsShape.unit}`;
    }
    return displayValue(t, field, value);
  };

  const proposed = (change: FieldChange) => {
    if (!editable || !isCorrectable(library, change.field, change.after)) return <strong>{shown(change.field, change.after)}</strong>;
    const percent = settingsShape?.percent === true && change.field === 'value';
    return (
      <span className="rk-org-suggestion-price">
        <NumberField
          id={`${id}-${change.field}`}
          value={corrections?.get(change.field) ?? (change.after as number)}
          onChange={(value) => onCorrect(change.field, value)}
          percent={percent}
          unit={change.field === 'value' ? settingsShape?.unit : undefined}
        />
      </span>
    );
  };

  const note = suggestion.note?.trim();
  const jobPath = jobLink(suggestion.job_id);
  return (
    <tr id={id}>
      {editable && (
        <td className="rk-col-select">
          <IxCheckbox id={`${id}-select`} aria-label={t('org.select')} checked={selected} onCheckedChange={(event) => onSelect(!!event.detail)} />
        </td>
      )}
      <td>
        <span className={`rk-org-op rk-org-op--${suggestion.op}`}>{outsideText(t, 'org.op', suggestion.op)}</span>
      </td>
      <td className="rk-org-entry">
        <strong>{name}</strong>
        {stale && (
          <div id={`${id}-stale`} className="rk-org-stale">
            {t('org.suggestionStale')}
          </div>
        )}
        {size && (
          <div id={`${id}-large`} className="rk-org-stale">
            {size === 'slip' ? t('org.suggestionSlip') : t('org.suggestionLarge', { percent: round(share * 100, 2) })}
          </div>
        )}
        {deleteFirst && (
          <div id={`${id}-delete-first`} className="rk-org-stale">
            {t('org.suggestionDeleteFirst', {
              name: entryName(t, library, (deleteFirst.deletion!.item as Entry | null) ?? deleteFirst.row, deleteFirst.deletion!.key),
            })}
          </div>
        )}
        {heldBy && (
          <div id={`${id}-held-by`} className="rk-org-stale">
            {t('org.suggestionHeldBy', { name: entryName(t, library, heldBy.row, '') })}
          </div>
        )}
      </td>
      <td>
        {changes.map((change) => (
          <div
            key={change.field}
            className={isNumber(change.before) || isNumber(change.after) ? 'rk-org-change' : 'rk-org-change rk-org-change--text'}
          >
            <span className="rk-org-change__field">{fieldLabel(t, change.field)}</span>{' '}
            {deleting ? (
              <s>{shown(change.field, change.after)}</s>
            ) : (
              <>
                {change.before !== undefined && change.before !== null && <><span className="rk-org-before">{shown(change.field, change.before)}</span> → </>}
                {proposed(change)}
              </>
            )}
          </div>
        ))}
      </td>
      <td>
        {note && (
          <div id={`${id}-note`} className="rk-org-note">
            {t('org.suggestionNote')} {note}
          </div>
        )}
        {suggestion.source && <div className="rk-org-source">{suggestion.source}</div>}
        <div className="rk-muted">
          {outsideText(t, 'org.sourceKind', suggestion.source_kind)}
          {jobPath && (
            <>
              {' · '}
              <Link id={`${id}-job`} to={jobPath}>
                {t('org.suggestionJob')}
              </Link>
            </>
          )}
          {' · '}
          {formatRelativeTime(suggestion.created_at)}
        </div>
      </td>
    </tr>
  );
}

/** The agents' pending suggestions by library; administrators correct, approve and reject them. */
export function SuggestionsReview({ editable }: { editable: boolean }) {
  const { t } = useTranslation();
  const suggestions = useAtomValue(suggestionsAtom);
  const listed = suggestions.data ?? [];
  const settings = useAtomValue(orgSettingsAtom);
  const pricing = settings.data?.pricing as OrgPricing | null | undefined;
  const preset = useAtomValue(pricingPresetAtom);
  const { mutateAsync: review, isPending: reviewing } = useAtomValue(reviewSuggestionsAtom);
  const [selected, setSelected] = useState<ReadonlySet<string>>(new Set());
  const [corrections, setCorrections] = useState<Corrections>(new Map());

  const failed = failedRead(suggestions);
  if (failed) {
    // Pending suggestions may well be waiting: a failed read is not "none".
    return (
      <section id="org-suggestions" className="rk-panel rk-org-suggestions">
        <div className="rk-panel__head">
          <h2 className="rk-panel__title">{t('org.suggestionsTitle')}</h2>
        </div>
        <ReadFailed id="org-suggestions-failed" read={failed} />
      </section>
    );
  }
  // A failed refresh keeps what was listed, told as what was read last (also when that was none).
  const stale = staleRead(suggestions);
  const staleNote = stale && <ReadStale id="org-suggestions-stale" read={stale} />;
  if (listed.length === 0) return staleNote;
  // Only what is still listed counts: a refetch may have taken reviewed suggestions away.
  const chosen = listed.filter((suggestion) => selected.has(suggestion.id)).map((suggestion) => suggestion.id);

  const select = (id: string, on: boolean) =>
    setSelected((previous) => {
      const next = new Set(previous);
      if (on) next.add(id);
      else next.delete(id);
      return next;
    });
  const correct = (id: string, field: string, value: number | undefined) =>
    setCorrections((previous) => {
      const fields = new Map(previous.get(id));
      if (value === undefined) fields.delete(field);
      else fields.set(field, value);
      return new Map(previous).set(id, fields);
    });

  const run = async (ids: string[], approve: boolean) => {
    try {
      const deletions = listed.filter((suggestion) => suggestion.op === 'delete' && ids.includes(suggestion.id)).map((suggestion) => suggestion.id);
      // An entry changed since the agent saw it takes only the suggestion's own changes: nothing
      // the administrator set on it meanwhile is replaced unseen, and the toast says so.
      const { items, merged } = approve ? mergedItems(listed, ids, correctedItems(listed, ids, corrections), pricing, preset.data) : { items: new Map(), merged: [] };
      await review({ ids, approve, corrected: items, deletions });
      if (!approve) showSuccessToast(t('org.suggestionsRejected', { count: ids.length }));
      else if (merged.length > 0) showSuccessToast(t('org.suggestionsApprovedMerged', { count: ids.length, merged: merged.length }));
      else showSuccessToast(t('org.suggestionsApproved', { count: ids.length }));
    } catch (error) {
      showErrorToast(t('common.error'), error);
    } finally {
      setSelected(new Set());
    }
  };

  return (
    <section id="org-suggestions" className="rk-panel rk-org-suggestions">
      <div className="rk-panel__head">
        <h2 className="rk-panel__title">{t('org.suggestions', { count: listed.length })}</h2>
        {editable && (
          <div className="rk-row rk-org-suggestion-actions">
            <IxButton id="org-suggestions-reject" variant="subtle-primary" disabled={chosen.length === 0 || reviewing} onClick={() => void run(chosen, false)}>
              {t('org.rejectSelected')}
            </IxButton>
            <IxButton id="org-suggestions-approve" variant="subtle-primary" disabled={chosen.length === 0 || reviewing} onClick={() => void run(chosen, true)}>
              {t('org.approveSelected')}
            </IxButton>
            <IxButton
              id="org-suggestions-approve-all"
              variant="primary"
              disabled={reviewing}
              onClick={() => void run(listed.map((suggestion) => suggestion.id), true)}
            >
              {t('org.approveAll')}
            </IxButton>
          </div>
        )}
      </div>
      {staleNote}
      <p className="rk-setting__help">{editable ? t('org.suggestionsHelp') : t('org.suggestionsHelpMember')}</p>
      {LIBRARY_KINDS.map((library) => {
        const group = listed.filter((suggestion) => suggestion.library === library);
        if (group.length === 0) return null;
        // Without a material list of its own the organisation is priced from the engine's built-in
        // list; the first material approved starts a list of its own, which takes that list's place.
        const startsOwnList =
          editable && library === 'materials' && settings.data !== undefined && (pricing?.materials ?? null) === null && group.some((suggestion) => suggestion.op !== 'delete');
        return (
          <div key={library} id={`org-suggestions-${library}`} className="rk-org-suggestion-group">
            <h3 className="rk-org-suggestion-group__title">{t('org.libraryCount', { library: t(`org.library.${library}`), count: group.length })}</h3>
            {startsOwnList && (
              <IxMessageBar id="org-suggestions-materials-builtin" type="warning" persistent>
                {t('org.suggestionsReplaceBuiltin')}
              </IxMessageBar>
            )}
            <div className="rk-org-table-wrap">
              <table className="rk-table rk-org-table rk-org-review">
                <thead>
                  <tr>
                    {editable && <th className="rk-col-select">{t('org.select')}</th>}
                    <th>{t('org.suggestionOp')}</th>
                    <th>{t('org.suggestionEntry')}</th>
                    <th>{t('org.suggestionChanges')}</th>
                    <th>{t('org.suggestionSource')}</th>
                  </tr>
                </thead>
                <tbody>
                  {group.map((suggestion) => (
                    <SuggestionRow
                      key={suggestion.id}
                      suggestion={suggestion}
                      listed={listed}
                      pricing={pricing}
                      pricingLoaded={settings.data !== undefined}
                      preset={preset.data}
                      presetSettled={preset.isSuccess || preset.isError}
                      editable={editable}
                      selected={selected.has(suggestion.id)}
                      onSelect={(on) => select(suggestion.id, on)}
                      corrections={corrections.get(suggestion.id)}
                      onCorrect={(field, value) => correct(suggestion.id, field, value)}
                    />
                  ))}
                </tbody>
              </table>
            </div>
          </div>
        );
      })}
    </section>
  );
}
