import { useAtomValue } from 'jotai';
import { queryClientAtom } from 'jotai-tanstack-query';
import { useTranslation } from 'react-i18next';
import type { OrgSettings } from '../data/records';
import { hasText } from '../i18n/outsideText';
import { libraryRowKey, orgSettingsAtom, readSettingsNow, setPricingAtom, sortedJson, type LibraryKind, type OrgPricing, type PricingWrite } from '../quote';
import type { Label, Problem } from './libraryRules';
import { keyed, keyedRow, withField, type Keyed } from './LibraryTable';
import { usePanelSave, useWorkingCopy, type WorkingCopy } from './useWorkingCopy';
import { rebaseRows, type Rebased } from './workingRebase';

export interface PricingPanel<W> extends Omit<WorkingCopy<OrgPricing, W>, 'basis'> {
  settings: OrgSettings | null | undefined;
  /**
   * The stored pricing library the working copy was made from (empty while there is none): what
   * the copy counts as changed against, and the base its save is compared with.
   */
  pricing: OrgPricing;
  busy: boolean;
  /**
   * Writes the working copy; made `anyway`, the user's edits are first carried over onto the
   * stored values as they are read now, and based on them.
   */
  save: (anyway?: boolean) => Promise<void>;
  label: Label;
}

const pricingOf = (settings: OrgSettings | null | undefined) => (settings?.pricing ?? {}) as OrgPricing;

/** How a panel's working copy is kept: its stored form, what it writes, how its edits move onto other values. */
export interface PanelModel<W> {
  toWorking: (pricing: OrgPricing) => W;
  differs: (a: W, b: W) => boolean;
  /** The compare-and-set write of the copy's changes, based on `pricing`, the stored library it was made from. */
  writeOf: (working: W, pricing: OrgPricing) => PricingWrite;
  rebase: (from: W, working: W, onto: W) => Rebased<W>;
  /** More content the start depends on (the preset rows shown while the organisation has no list of its own). */
  also?: (pricing: OrgPricing) => unknown;
}

/**
 * A panel's working copy of its own top-level keys of the pricing library, and its save.
 *
 * The copy follows the stored content of those keys while it holds no edits, and keeps its edits
 * when that content changes underneath them (`useWorkingCopy`). A refetch that answers the same
 * content, or a change to keys of other panels, changes nothing. `differs` tells two working
 * copies apart by what they would store.
 */
export function usePricingPanel<W>(keys: readonly string[], model: PanelModel<W>): PricingPanel<W> {
  const { t } = useTranslation();
  const settings = useAtomValue(orgSettingsAtom).data;
  const pricing = pricingOf(settings);
  const also = model.also ?? (() => null);
  const contentOf = (stored: OrgPricing) => sortedJson([keys.map((key) => (stored as Record<string, unknown>)[key] ?? null), also(stored)]);
  const { copy, current, rebasedOnto, ...outcome } = useWorkingCopy(pricing, contentOf, model.toWorking, model.differs, model.rebase);
  const { mutateAsync: setPricing } = useAtomValue(setPricingAtom);
  const client = useAtomValue(queryClientAtom);
  const { busy, save } = usePanelSave(outcome, async (anyway: boolean) => {
    let based = current().basis;
    let sent = current().working;
    if (anyway) {
      based = pricingOf(await readSettingsNow(client));
      sent = rebasedOnto(based);
    }
    return { written: pricingOf(await setPricing(model.writeOf(sent, based))), sent };
  });

  const { basis, ...rest } = copy;
  return {
    ...rest,
    settings,
    pricing: basis,
    busy,
    save: async (anyway = false) => {
      if (settings) await save(anyway);
    },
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
  /** Writes the tidied rows, based on the list as it was read (made `anyway`: the edits carried over onto the list as it is stored now). */
  saveRows: (anyway?: boolean) => Promise<void>;
}

/**
 * A panel that edits one list of the pricing library: `start` gives the rows it starts from (the
 * stored list, or the preset's), `clean` their stored form. Dirty compares the stored forms.
 */
export function useRowsPanel<D, T>(key: LibraryKind, start: (pricing: OrgPricing) => D[], clean: (rows: D[]) => T[], also?: (pricing: OrgPricing) => unknown): RowsPanel<D, T> {
  const cleanRows = (rows: Keyed<D>[]) => clean(rows.map(({ row }) => row));
  // A row is found again in another user's list by the library's row identity of its stored form.
  const identity = (row: D) => libraryRowKey(key, clean([row])[0] as Record<string, unknown>);
  const panel = usePricingPanel([key], {
    toWorking: (pricing) => keyed(start(pricing)),
    differs: (a, b) => sortedJson(cleanRows(a)) !== sortedJson(cleanRows(b)),
    writeOf: (rows, pricing) => ({ patch: { [key]: cleanRows(rows) }, base: { [key]: (pricing as Record<string, unknown>)[key] ?? null } }),
    rebase: (from, working, onto) => rebaseRows(from, working, onto, identity),
    also,
  });
  const tidy = cleanRows(panel.working);
  const { setWorking } = panel;
  return {
    ...panel,
    tidy,
    update: (index, change) => setWorking((rows) => withField(rows, index, change)),
    remove: (index) => setWorking((rows) => rows.filter((_, at) => at !== index)),
    add: (row) => setWorking((rows) => [...rows, keyedRow(row)]),
    saveRows: (anyway) => panel.save(anyway),
  };
}

/** What a rows panel hands its card: the problems, the state of its save and the two actions. */
export function rowsPanelBar<D, T>(panel: RowsPanel<D, T>, problems: readonly Problem[]) {
  return {
    problems,
    dirty: panel.dirty,
    stale: panel.stale,
    busy: panel.busy,
    onSave: (anyway?: boolean) => void (problems.length === 0 && panel.saveRows(anyway)),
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
