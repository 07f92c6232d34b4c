import { IxButton, IxInput, IxMessageBar } from '../ui/kit';
import { ChangedMeanwhileBar } from './ChangedMeanwhileBar';
import { iconAdd } from '@siemens/ix-icons/icons';
import type { ReactNode } from 'react';
import { useTranslation } from 'react-i18next';
import { fieldValue } from '../ui/fieldValue';
import type { Problem } from './libraryRules';
import { SaveBar } from './SaveBar';
import { useReportUnsaved } from './unsavedPanels';

export interface LibraryPanelProps {
  /** The panel's element id, `org-<panel>`. */
  id: string;
  title: string;
  help: string;
  editable: boolean;
  problems: readonly Problem[];
  dirty: boolean;
  busy: boolean;
  /** Saves the working copy; made `anyway`, over what another user stored meanwhile. */
  onSave: (anyway?: boolean) => void;
  onDiscard: () => void;
  /** Beside the title: a search box, a count. */
  toolbar?: ReactNode;
  /** Save is held back by more than the listed problems. */
  blocked?: boolean;
  /** Editing is not offered at all (a preset that is still loading or could not be read). */
  locked?: boolean;
  /** The stored values changed underneath the unsaved edits, which are kept. */
  stale?: boolean;
  children: ReactNode;
}

/** The card of one library: title, help, its table or fields, the problems and the save bar. */
export function LibraryPanel({ id, title, help, editable, problems, dirty, busy, onSave, onDiscard, toolbar, blocked, locked, stale, children }: LibraryPanelProps) {
  const { t } = useTranslation();
  const editing = editable && !locked;
  const held = blocked === true || problems.length > 0;
  useReportUnsaved(id, editing && dirty);
  return (
    <section id={id} className="rk-panel rk-org-panel">
      <div className="rk-panel__head">
        <h2 className="rk-panel__title">{title}</h2>
        {toolbar && <div className="rk-org-toolbar">{toolbar}</div>}
      </div>
      <p className="rk-setting__help">{help}</p>
      {editing && stale && dirty && <ChangedMeanwhileBar id={id} busy={busy} blocked={held} onDiscard={onDiscard} onSaveAnyway={() => onSave(true)} />}
      {children}
      {editing && problems.length > 0 && (
        <IxMessageBar id={`${id}-problems`} type="warning" persistent>
          <ul>
            {problems.map(({ key, ...parameters }, index) => (
              <li key={index}>{t(key, parameters)}</li>
            ))}
          </ul>
        </IxMessageBar>
      )}
      {editing && <SaveBar id={id} dirty={dirty} busy={busy} blocked={held} onSave={() => onSave(false)} onDiscard={onDiscard} />}
    </section>
  );
}

/** The add button under a table. */
export function AddButton({ id, label, onClick }: { id: string; label: string; onClick: () => void }) {
  return (
    <IxButton id={id} className="rk-qe-add" variant="subtle-primary" icon={iconAdd} onClick={onClick}>
      {label}
    </IxButton>
  );
}

/** The search box of a table. */
export function SearchBox({ id, placeholder, value, onChange }: { id: string; placeholder: string; value: string; onChange: (text: string) => void }) {
  return (
    <IxInput
      id={id}
      className="rk-org-search"
      placeholder={placeholder}
      aria-label={placeholder}
      value={value}
      onValueChange={(event) => onChange(fieldValue(event))}
    />
  );
}

/** True when one of the texts contains the trimmed, lower-cased search text. */
export function matchesSearch(search: string, texts: readonly string[]): boolean {
  const needle = search.trim().toLowerCase();
  return needle === '' || texts.some((text) => text.toLowerCase().includes(needle));
}

/** A labelled value as members see it in a grid of fields. */
export function ShownField({ id, label, text }: { id: string; label: string; text: string }) {
  return (
    <div className="rk-qe-field">
      <span className="rk-qe-field__label">{label}</span>
      <span id={id} className="rk-org-value">
        {text}
      </span>
    </div>
  );
}
