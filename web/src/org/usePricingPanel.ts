import { useAtomValue } from 'jotai';
import { useState, type SetStateAction } from 'react';
import { useTranslation } from 'react-i18next';
import type { OrgSettings } from '../data/records';
import { hasText } from '../i18n/outsideText';
import { sortedJson } from '../quote';
import { showErrorToast, showNoticeToast, showSuccessToast } from '../ui/toast';
import type { Label, Problem } from './libraryRules';
import { keyed, keyedRow, withField, type Keyed } from './LibraryTable';
import { isPricingConflict, orgSettingsAtom, setPricingAtom, type PricingWrite } from './orgSettings';
import type { OrgPricing } from './pricingModel';

export interface PricingPanel<W> {
  settings: OrgSettings | null | undefined;
  /** The stored pricing library; empty while there is none. */
  pricing: OrgPricing;
  working: W;
  setWorking: (next: SetStateAction<W>) => void;
  /** Counts the resets of the working copy; inputs keyed by it show the reset values. */
  generation: number;
  discard: () => void;
  busy: boolean;
  save: (write: PricingWrite) => Promise<void>;
  label: Label;
}

interface State<W> {
  content: string;
  working: W;
  generation: number;
}

/**
 * A panel's working copy of its own top-level keys of the pricing library, and its save.
 *
 * The copy is reset to the stored values when the stored content of those keys changes (a save,
 * another user's change to them); a refetch that answers the same content, or a change to keys
 * of other panels, keeps what is being typed. `also` is more content the start depends on (the
 * preset rows shown while the organisation has no list of its own).
 */
export function usePricingPanel<W>(keys: readonly string[], toWorking: (pricing: OrgPricing) => W, also: unknown = null): PricingPanel<W> {
  const { t } = useTranslation();
  const settings = useAtomValue(orgSettingsAtom).data;
  const pricing = (settings?.pricing ?? {}) as OrgPricing;
  const own = pricing as Record<string, unknown>;
  const content = sortedJson([keys.map((key) => own[key] ?? null), also]);
  const [state, setState] = useState<State<W>>(() => ({ content, working: toWorking(pricing), generation: 0 }));
  let current = state;
  if (state.content !== content) {
    current = { content, working: toWorking(pricing), generation: state.generation + 1 };
    setState(current);
  }

  const { mutateAsync: setPricing } = useAtomValue(setPricingAtom);
  const [busy, setBusy] = useState(false);

  const save = async (write: PricingWrite) => {
    if (!settings) return;
    setBusy(true);
    try {
      await setPricing(write);
      showSuccessToast(t('settings.saved'));
    } catch (error) {
      // The refused write reloads the settings; the copy follows the values that won.
      if (isPricingConflict(error)) showNoticeToast('error', t('common.error'), t('org.changedMeanwhile'));
      else showErrorToast(t('common.error'), error);
    } finally {
      setBusy(false);
    }
  };

  return {
    settings,
    pricing,
    working: current.working,
    setWorking: (next) =>
      setState((previous) => ({ ...previous, working: typeof next === 'function' ? (next as (value: W) => W)(previous.working) : next })),
    generation: current.generation,
    discard: () => setState((previous) => ({ content: previous.content, working: toWorking(pricing), generation: previous.generation + 1 })),
    busy,
    save,
    label: (key, fallback) => (hasText(key) ? t(key) : fallback),
  };
}

/** The rows of a stored list; anything that is not a list of objects counts as none. */
export function rowsOf(value: unknown): Record<string, unknown>[] {
  return Array.isArray(value) ? value.filter((row): row is Record<string, unknown> => row !== null && typeof row === 'object' && !Array.isArray(row)) : [];
}

export interface RowsPanel<D, T> extends PricingPanel<Keyed<D>[]> {
  /** The working rows in their stored form. */
  tidy: T[];
  dirty: boolean;
  update: (index: number, change: (row: D) => D) => void;
  remove: (index: number) => void;
  add: (row: D) => void;
  /** Writes the tidied rows, based on the list as it was read. */
  saveRows: () => Promise<void>;
}

/**
 * A panel that edits one list of the pricing library: `start` gives the rows it starts from (the
 * stored list, or the preset's), `clean` their stored form. Dirty compares the stored forms.
 */
export function useRowsPanel<D, T>(key: string, start: (pricing: OrgPricing) => D[], clean: (rows: D[]) => T[], also: unknown = null): RowsPanel<D, T> {
  const panel = usePricingPanel([key], (pricing) => keyed(start(pricing)), also);
  const tidy = clean(panel.working.map(({ row }) => row));
  const dirty = sortedJson(tidy) !== sortedJson(clean(start(panel.pricing)));
  const { setWorking } = panel;
  return {
    ...panel,
    tidy,
    dirty,
    update: (index, change) => setWorking((rows) => withField(rows, index, change)),
    remove: (index) => setWorking((rows) => rows.filter((_, at) => at !== index)),
    add: (row) => setWorking((rows) => [...rows, keyedRow(row)]),
    saveRows: () => panel.save({ patch: { [key]: tidy }, base: { [key]: (panel.pricing as Record<string, unknown>)[key] ?? null } }),
  };
}

/** What a rows panel hands its card: the problems, the state of its save and the two actions. */
export function rowsPanelBar<D, T>(panel: RowsPanel<D, T>, problems: readonly Problem[]) {
  return {
    problems,
    dirty: panel.dirty,
    busy: panel.busy,
    onSave: () => void (problems.length === 0 && panel.saveRows()),
    onDiscard: panel.discard,
  };
}

/** What a rows panel hands its table: the working rows and the edits of a field, a row. */
export function rowsPanelTable<D, T>(panel: RowsPanel<D, T>) {
  return {
    rows: panel.working,
    generation: panel.generation,
    onEdit: (index: number, field: string, value: unknown) => panel.update(index, (row) => ({ ...row, [field]: value })),
    onRemove: panel.remove,
  };
}
