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
  /**
   * The stored pricing library the working copy was made from (empty while there is none): what
   * the copy counts as changed against, and the base its save is compared with.
   */
  pricing: OrgPricing;
  working: W;
  setWorking: (next: SetStateAction<W>) => void;
  /** Counts the resets of the working copy; inputs keyed by it show the reset values. */
  generation: number;
  /** The working copy holds edits of its own. */
  dirty: boolean;
  /** The stored values changed underneath the edits; saving them meets the conflict, Discard takes the stored values. */
  stale: boolean;
  discard: () => void;
  busy: boolean;
  save: (write: PricingWrite) => Promise<void>;
  label: Label;
}

interface State<W> {
  /** The stored content the panel has seen last. */
  content: string;
  basis: OrgPricing;
  /** The working copy as it was made from `basis`. */
  start: W;
  working: W;
  generation: number;
  stale: boolean;
  /** A save has ended: the copy takes the stored values as they are now. */
  resync?: boolean;
}

/**
 * A panel's working copy of its own top-level keys of the pricing library, and its save.
 *
 * When the stored content of those keys changes (a save, another user's change, an approved
 * suggestion), a copy without edits of its own follows it; a copy with edits keeps them and is
 * marked stale, so that nothing typed is lost without a word: its save is based on the values it
 * was made from and meets the compare-and-set conflict, which then takes the values that won. A
 * refetch that answers the same content, or a change to keys of other panels, changes nothing.
 * `differs` tells two working copies apart by what they would store; `also` is more content the
 * start depends on (the preset rows shown while the organisation has no list of its own).
 */
export function usePricingPanel<W>(
  keys: readonly string[],
  toWorking: (pricing: OrgPricing) => W,
  differs: (a: W, b: W) => boolean,
  also: unknown = null,
): PricingPanel<W> {
  const { t } = useTranslation();
  const settings = useAtomValue(orgSettingsAtom).data;
  const pricing = (settings?.pricing ?? {}) as OrgPricing;
  const own = pricing as Record<string, unknown>;
  const content = sortedJson([keys.map((key) => own[key] ?? null), also]);
  const fresh = (generation: number): State<W> => {
    const start = toWorking(pricing);
    return { content, basis: pricing, start, working: start, generation, stale: false };
  };
  const [state, setState] = useState<State<W>>(() => fresh(0));
  let current = state;
  const edited = differs(state.working, state.start);
  if (state.resync || state.content !== content || (state.stale && !edited)) {
    // Edits that the new stored values already hold (another user made the same change) are no edits.
    const keep = !state.resync && edited && differs(state.working, toWorking(pricing));
    current = keep ? { ...state, content, stale: true } : fresh(state.generation + 1);
    setState(current);
  }

  const { mutateAsync: setPricing } = useAtomValue(setPricingAtom);
  const [busy, setBusy] = useState(false);

  const save = async (write: PricingWrite) => {
    if (!settings) return;
    setBusy(true);
    // The panel is read-only while it saves, so the copy holds nothing the save did not send: once
    // it is written (the answered row is already the cached settings) or refused for a change
    // meanwhile (the settings are being fetched again), the copy takes the stored values.
    const resync = () => setState((previous) => ({ ...previous, resync: true }));
    try {
      await setPricing(write);
      resync();
      showSuccessToast(t('settings.saved'));
    } catch (error) {
      if (isPricingConflict(error)) {
        resync();
        showNoticeToast('error', t('common.error'), t('org.changedMeanwhile'));
      } else {
        showErrorToast(t('common.error'), error);
      }
    } finally {
      setBusy(false);
    }
  };

  return {
    settings,
    pricing: current.basis,
    working: current.working,
    setWorking: (next) =>
      setState((previous) => ({ ...previous, working: typeof next === 'function' ? (next as (value: W) => W)(previous.working) : next })),
    generation: current.generation,
    dirty: differs(current.working, current.start),
    stale: current.stale,
    discard: () => setState((previous) => fresh(previous.generation + 1)),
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
  const cleanRows = (rows: Keyed<D>[]) => clean(rows.map(({ row }) => row));
  const panel = usePricingPanel(
    [key],
    (pricing) => keyed(start(pricing)),
    (a, b) => sortedJson(cleanRows(a)) !== sortedJson(cleanRows(b)),
    also,
  );
  const tidy = cleanRows(panel.working);
  const { setWorking } = panel;
  return {
    ...panel,
    tidy,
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
    stale: panel.stale,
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
