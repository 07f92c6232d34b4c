import { useAtomValue } from 'jotai';
import { queryClientAtom } from 'jotai-tanstack-query';
import { useTranslation } from 'react-i18next';
import type { OrgSettings } from '../data/records';
import { hasText } from '../i18n/outsideText';
import { orgSettingsAtom, readSettingsNow, setPricingAtom, sortedJson, type OrgPricing, type PricingPatch, type PricingWrite } from '../quote';
import type { Label, Problem } from './libraryRules';
import { keyed, keyedRow, withField, type Keyed } from './LibraryTable';
import { usePanelSave, useWorkingCopy, type WorkingCopy } from './useWorkingCopy';

export interface PricingPanel<W> extends Omit<WorkingCopy<OrgPricing, W>, 'basis'> {
  settings: OrgSettings | null | undefined;
  /**
   * The stored pricing library the working copy was made from (empty while there is none): what
   * the copy counts as changed against, and the base its save is compared with.
   */
  pricing: OrgPricing;
  busy: boolean;
  /** Writes `write`; made `anyway`, its base is the stored values as they are read now. */
  save: (write: PricingWrite, anyway?: boolean) => Promise<void>;
  label: Label;
}

const pricingOf = (settings: OrgSettings | null | undefined) => (settings?.pricing ?? {}) as OrgPricing;

/** The write with the stored values as they are now for its base: the user's edits over another user's change, on purpose. */
function rebasedWrite({ patch, base }: PricingWrite, stored: OrgPricing): PricingWrite {
  const now: PricingPatch = {};
  for (const key of Object.keys(base ?? patch)) now[key] = (stored as Record<string, unknown>)[key] ?? null;
  return { patch, base: now };
}

/**
 * A panel's working copy of its own top-level keys of the pricing library, and its save.
 *
 * The copy follows the stored content of those keys while it holds no edits, and keeps its edits
 * when that content changes underneath them (`useWorkingCopy`). A refetch that answers the same
 * content, or a change to keys of other panels, changes nothing. `differs` tells two working
 * copies apart by what they would store; `also` gives more content the start depends on (the
 * preset rows shown while the organisation has no list of its own).
 */
export function usePricingPanel<W>(
  keys: readonly string[],
  toWorking: (pricing: OrgPricing) => W,
  differs: (a: W, b: W) => boolean,
  also: (pricing: OrgPricing) => unknown = () => null,
): PricingPanel<W> {
  const { t } = useTranslation();
  const settings = useAtomValue(orgSettingsAtom).data;
  const pricing = pricingOf(settings);
  const contentOf = (stored: OrgPricing) => sortedJson([keys.map((key) => (stored as Record<string, unknown>)[key] ?? null), also(stored)]);
  const { copy, ...outcome } = useWorkingCopy(pricing, contentOf, toWorking, differs);
  const { mutateAsync: setPricing } = useAtomValue(setPricingAtom);
  const client = useAtomValue(queryClientAtom);
  const { busy, save } = usePanelSave(outcome, async (write: PricingWrite, anyway: boolean) =>
    pricingOf(await setPricing(anyway ? rebasedWrite(write, pricingOf(await readSettingsNow(client))) : write)),
  );

  const { basis, ...rest } = copy;
  return {
    ...rest,
    settings,
    pricing: basis,
    busy,
    save: async (write, anyway = false) => {
      if (settings) await save(write, anyway);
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
  /** Writes the tidied rows, based on the list as it was read (made `anyway`: as it is stored now). */
  saveRows: (anyway?: boolean) => Promise<void>;
}

/**
 * A panel that edits one list of the pricing library: `start` gives the rows it starts from (the
 * stored list, or the preset's), `clean` their stored form. Dirty compares the stored forms.
 */
export function useRowsPanel<D, T>(key: string, start: (pricing: OrgPricing) => D[], clean: (rows: D[]) => T[], also?: (pricing: OrgPricing) => unknown): RowsPanel<D, T> {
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
    saveRows: (anyway) => panel.save({ patch: { [key]: tidy }, base: { [key]: (panel.pricing as Record<string, unknown>)[key] ?? null } }, anyway),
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
