// The four agents' tables (bend deductions, pilot holes, finishes, stock sheets) as declarative
// specs for the one generic table editor: their columns, how a stored row is typed and tidied,
// their problems, and how an edit adjusts the row. Pure, like the other tidy rules.
import { categoryLabel, CATEGORY_MAX, type Label, type Problem } from './libraryRules';
import { aliasesText, characters, isFiniteNumber, numberOf, parseAliases, parseSizes, sizesText, textOf, within, aboveUpTo } from './libraryText';
import { FINISH_STAGES, HOLE_KINDS, IDENTITY_FIELDS, libraryRowKey, squeezed, type PricingPreset } from '../quote';

export type CellKind = 'text' | 'number' | 'select' | 'check' | 'aliases' | 'sizes';

export interface LibraryColumn {
  key: string;
  kind: CellKind;
  /** At most so many characters (text columns). */
  max?: number;
  options?: readonly string[];
  /** The string-key family of the options' labels. */
  optionLabels?: string;
  /** String key of a number's placeholder. */
  placeholder?: string;
}

/** A row being edited: the stored fields, with aliases and sizes as the typed texts. */
export type DraftRow = Record<string, unknown>;
export type StoredRow = Record<string, unknown>;

export type PresetLibrary = keyof PricingPreset;

export interface LibrarySpec {
  id: string;
  rowId: string;
  pricingKey: PresetLibrary;
  titleKey: string;
  helpKey: string;
  addKey: string;
  columns: readonly LibraryColumn[];
  toDraft: (row: StoredRow) => DraftRow;
  fromDraft: (draft: DraftRow) => StoredRow;
  blank: () => DraftRow;
  clean: (rows: readonly StoredRow[]) => StoredRow[];
  problems: (rows: readonly StoredRow[], label: Label) => Problem[];
  /** Adjusts a row after the cell `key` was changed; `preset` is the preset row of the same identity. */
  edited: (row: DraftRow, key: string, preset: StoredRow | undefined) => DraftRow;
}

/** Where a column's typed value lives in a draft row. */
export const draftField = (column: LibraryColumn): string =>
  column.kind === 'aliases' ? 'aliasesText' : column.kind === 'sizes' ? 'sizesText' : column.key;

function toDraftOf(columns: readonly LibraryColumn[]) {
  return (row: StoredRow): DraftRow => {
    const draft: DraftRow = {};
    for (const column of columns) {
      const value = row[column.key];
      if (column.kind === 'aliases') draft.aliasesText = aliasesText(value);
      else if (column.kind === 'sizes') draft.sizesText = sizesText(value);
      else if (column.kind === 'number') draft[column.key] = numberOf(value);
      else if (column.kind === 'check') draft[column.key] = value === true;
      else draft[column.key] = textOf(value);
    }
    return draft;
  };
}

function fromDraftOf(columns: readonly LibraryColumn[]) {
  return (draft: DraftRow): StoredRow => {
    const row: StoredRow = {};
    for (const column of columns) {
      const value = draft[draftField(column)];
      if (column.kind === 'aliases') row[column.key] = parseAliases(textOf(value));
      else if (column.kind === 'sizes') row[column.key] = parseSizes(textOf(value));
      else row[column.key] = value;
    }
    return row;
  };
}

/**
 * The stored form of rows: in the columns' order, texts trimmed; optional values only when set
 * (texts non-empty, numbers finite, checks ticked, aliases when any); required ones always.
 */
function cleanOf(columns: readonly LibraryColumn[], required: readonly string[]) {
  return (rows: readonly StoredRow[]): StoredRow[] =>
    rows.map((source) => {
      const row: StoredRow = {};
      for (const column of columns) {
        const must = required.includes(column.key);
        const value = source[column.key];
        if (column.kind === 'text' || column.kind === 'select') {
          const text = textOf(value).trim();
          if (must || text !== '') row[column.key] = text;
        } else if (column.kind === 'number') {
          if (isFiniteNumber(value)) row[column.key] = value;
        } else if (column.kind === 'check') {
          if (value === true) row[column.key] = true;
        } else if (column.kind === 'aliases') {
          const aliases = Array.isArray(value) ? value : [];
          if (aliases.length > 0) row[column.key] = aliases;
        } else {
          row[column.key] = Array.isArray(value) ? value : [];
        }
      }
      return row;
    });
}

/**
 * The preset-note rule: a note that the preset row carries described the preset's values, so it
 * goes once one of those values is changed. Names, aliases and the note itself are not values.
 */
export function dropPresetNote(library: PresetLibrary, row: DraftRow, key: string, preset: StoredRow | undefined): DraftRow {
  if (key === 'aliases' || key === 'note' || IDENTITY_FIELDS(library).includes(key)) return row;
  const presetNote = textOf(preset?.note).trim();
  if (presetNote === '' || textOf(row.note).trim() !== presetNote) return row;
  return { ...row, note: '' };
}

/** The preset row with the same identity as the draft row. */
export function presetRowFor(spec: LibrarySpec, preset: PricingPreset | undefined, draft: DraftRow): StoredRow | undefined {
  const rows = preset?.[spec.pricingKey];
  if (!Array.isArray(rows)) return undefined;
  const key = libraryRowKey(spec.pricingKey, spec.fromDraft(draft));
  return (rows as unknown as StoredRow[]).find((row) => libraryRowKey(spec.pricingKey, row) === key);
}

const NOTE_MAX = 200;
const NAME_MAX = 40;
const ALIASES_MAX = 20;

const longerThan = (value: unknown, max: number) => characters(textOf(value)) > max;

/** More than 20 aliases, or one that is blank or longer than 40 characters. */
const badAliases = (value: unknown) => {
  const aliases = Array.isArray(value) ? value : [];
  return aliases.length > ALIASES_MAX || aliases.some((alias) => textOf(alias).trim() === '' || longerThan(alias, NAME_MAX));
};

const tooMany = (rows: readonly StoredRow[], max: number): Problem[] => (rows.length > max ? [{ key: 'org.problemTooMany', max }] : []);

/** The checks that bends and sheets share: category, identity and thickness. */
function categoryRowProblems(library: 'bends' | 'sheets', rows: readonly StoredRow[]): Problem[][] {
  const seen = new Set<string>();
  return rows.map((row) => {
    const problems: Problem[] = [];
    const grade = categoryLabel(row);
    const key = libraryRowKey(library, row);
    if (textOf(row.category) === '') problems.push({ key: 'org.problemRowNoCategory' });
    else if (seen.has(key)) problems.push({ key: 'org.problemRowDuplicate', grade });
    seen.add(key);
    if (longerThan(row.category, CATEGORY_MAX)) problems.push({ key: 'org.problemCategory', grade });
    if (!within(row.thickness_mm, 0.1, 50)) problems.push({ key: 'org.problemSheetThickness', grade });
    return problems;
  });
}

/** Once per row: the first of its texts that the group uses more than once (white space removed, lower-cased). */
function repeatsOf(rows: readonly StoredRow[], group: (row: StoredRow) => string, texts: (row: StoredRow) => string[]): (string | undefined)[] {
  const counts = new Map<string, number>();
  for (const row of rows) {
    for (const text of texts(row)) {
      const key = `${group(row)}\u0000${squeezed(text).toLowerCase()}`;
      counts.set(key, (counts.get(key) ?? 0) + 1);
    }
  }
  return rows.map((row) => texts(row).find((text) => (counts.get(`${group(row)}\u0000${squeezed(text).toLowerCase()}`) ?? 0) > 1));
}

const rowAliases = (row: StoredRow): string[] => (Array.isArray(row.aliases) ? row.aliases.map(textOf) : []);
const nonBlank = (texts: string[]) => texts.filter((text) => text.trim() !== '');

const BENDS_COLUMNS: readonly LibraryColumn[] = [
  { key: 'category', kind: 'text', max: CATEGORY_MAX },
  { key: 'thickness_mm', kind: 'number' },
  { key: 'v_mm', kind: 'number' },
  { key: 'deduction_mm', kind: 'number' },
  { key: 'radius_mm', kind: 'number', placeholder: 'org.byRule' },
  { key: 'min_flange_mm', kind: 'number', placeholder: 'org.byRule' },
  { key: 'hem_deduction_mm', kind: 'number', placeholder: 'org.byRule' },
  { key: 'note', kind: 'text', max: NOTE_MAX },
];

export const BENDS_SPEC: LibrarySpec = {
  id: 'bends',
  rowId: 'bend',
  pricingKey: 'bends',
  titleKey: 'org.bends',
  helpKey: 'org.bendsHelp',
  addKey: 'org.addBend',
  columns: BENDS_COLUMNS,
  toDraft: toDraftOf(BENDS_COLUMNS),
  fromDraft: fromDraftOf(BENDS_COLUMNS),
  blank: () => ({ category: '', thickness_mm: 1, v_mm: 8, deduction_mm: 2, radius_mm: undefined, min_flange_mm: undefined, hem_deduction_mm: undefined, note: '' }),
  clean: cleanOf(BENDS_COLUMNS, ['category']),
  problems: (rows) => {
    const shared = categoryRowProblems('bends', rows);
    const problems = rows.flatMap((row, index) => {
      const found = shared[index]!;
      const grade = categoryLabel(row);
      const optionalOutside = (value: unknown, max: number) => value !== undefined && !within(value, 0, max);
      if (!aboveUpTo(row.v_mm, 0, 500)) found.push({ key: 'org.problemBendV', grade });
      if (!aboveUpTo(row.deduction_mm, 0, 100)) found.push({ key: 'org.problemBendDeduction', grade });
      if (optionalOutside(row.radius_mm, 100)) found.push({ key: 'org.problemBendRadius', grade });
      if (optionalOutside(row.min_flange_mm, 1000)) found.push({ key: 'org.problemBendFlange', grade });
      if (optionalOutside(row.hem_deduction_mm, 50)) found.push({ key: 'org.problemBendHem', grade });
      if (longerThan(row.note, NOTE_MAX)) found.push({ key: 'org.problemNote', grade });
      return found;
    });
    return [...problems, ...tooMany(rows, 500)];
  },
  edited: (row, key, preset) => {
    // The inner radius and the minimum flange follow from the die by rule.
    const adjusted = key === 'v_mm' ? { ...row, radius_mm: undefined, min_flange_mm: undefined } : row;
    return dropPresetNote('bends', adjusted, key, preset);
  },
};

const HOLES_COLUMNS: readonly LibraryColumn[] = [
  { key: 'kind', kind: 'select', options: HOLE_KINDS, optionLabels: 'org.holeKind' },
  { key: 'spec', kind: 'text', max: NAME_MAX },
  { key: 'aliases', kind: 'aliases' },
  { key: 'hole_mm', kind: 'number' },
  { key: 'process', kind: 'text', max: NAME_MAX },
  { key: 'min_thickness_mm', kind: 'number' },
  { key: 'after_finish', kind: 'check' },
  { key: 'note', kind: 'text', max: NOTE_MAX },
];

const PRINTABLE_ASCII = /^[ -~]*$/u;

export const HOLES_SPEC: LibrarySpec = {
  id: 'holes',
  rowId: 'hole',
  pricingKey: 'holes',
  titleKey: 'org.holes',
  helpKey: 'org.holesHelp',
  addKey: 'org.addHole',
  columns: HOLES_COLUMNS,
  toDraft: toDraftOf(HOLES_COLUMNS),
  fromDraft: fromDraftOf(HOLES_COLUMNS),
  blank: () => ({ kind: 'tapped', spec: '', aliasesText: '', hole_mm: 1, process: '', min_thickness_mm: undefined, after_finish: false, note: '' }),
  clean: cleanOf(HOLES_COLUMNS, ['kind', 'spec']),
  problems: (rows, label) => {
    const known = (kind: string) => (HOLE_KINDS as readonly string[]).includes(kind);
    const rowLabel = (row: StoredRow) => {
      const kind = textOf(row.kind);
      const kindLabel = known(kind) ? label(`org.holeKind.${kind}`, kind) : kind;
      return [kindLabel, textOf(row.spec)].filter((part) => part !== '').join(' ');
    };
    const problems = rows.flatMap((row) => {
      const grade = rowLabel(row);
      const found: Problem[] = [];
      const spec = textOf(row.spec);
      if (!known(textOf(row.kind))) found.push({ key: 'org.problemHoleKind', grade });
      if (spec === '') found.push({ key: 'org.problemNoSpec', grade });
      else {
        if (characters(spec) > NAME_MAX) found.push({ key: 'org.problemSpecLength', grade });
        if (!PRINTABLE_ASCII.test(spec)) found.push({ key: 'org.problemSpecAscii', grade });
      }
      if (badAliases(row.aliases)) found.push({ key: 'org.problemAliases', grade });
      if (!aboveUpTo(row.hole_mm, 0, 100)) found.push({ key: 'org.problemHoleSize', grade });
      if (row.min_thickness_mm !== undefined && !within(row.min_thickness_mm, 0, 50)) found.push({ key: 'org.problemHoleMinThickness', grade });
      if (longerThan(row.process, NAME_MAX)) found.push({ key: 'org.problemProcessLength', grade });
      if (longerThan(row.note, NOTE_MAX)) found.push({ key: 'org.problemNote', grade });
      return found;
    });
    const repeats = repeatsOf(rows, (row) => textOf(row.kind), (row) => nonBlank([textOf(row.spec), ...rowAliases(row)]));
    const repeated = rows.flatMap((row, index) => {
      const text = repeats[index];
      return text === undefined ? [] : [{ key: 'org.problemHoleRepeat', grade: rowLabel(row), text }];
    });
    return [...problems, ...tooMany(rows, 500), ...repeated];
  },
  edited: (row, key, preset) => dropPresetNote('holes', row, key, preset),
};

const FINISHES_COLUMNS: readonly LibraryColumn[] = [
  { key: 'name', kind: 'text', max: NAME_MAX },
  { key: 'aliases', kind: 'aliases' },
  { key: 'stage', kind: 'select', options: FINISH_STAGES, optionLabels: 'org.finishStage' },
  { key: 'process', kind: 'text', max: NAME_MAX },
  { key: 'outsourced', kind: 'check' },
  { key: 'mask_threads', kind: 'check' },
  { key: 'grain_locked', kind: 'check' },
  { key: 'keep_film', kind: 'check' },
  { key: 'note', kind: 'text', max: NOTE_MAX },
];

export const FINISHES_SPEC: LibrarySpec = {
  id: 'finishes',
  rowId: 'finish',
  pricingKey: 'finishes',
  titleKey: 'org.finishes',
  helpKey: 'org.finishesHelp',
  addKey: 'org.addFinish',
  columns: FINISHES_COLUMNS,
  toDraft: toDraftOf(FINISHES_COLUMNS),
  fromDraft: fromDraftOf(FINISHES_COLUMNS),
  blank: () => ({
    name: '',
    aliasesText: '',
    stage: 'last',
    process: '',
    outsourced: false,
    mask_threads: false,
    grain_locked: false,
    keep_film: false,
    note: '',
  }),
  clean: cleanOf(FINISHES_COLUMNS, ['name', 'stage']),
  problems: (rows) => {
    const problems = rows.flatMap((row) => {
      const grade = textOf(row.name);
      const found: Problem[] = [];
      if (grade === '') found.push({ key: 'org.problemFinishNoName' });
      else if (characters(grade) > NAME_MAX) found.push({ key: 'org.problemNameLength', grade });
      if (badAliases(row.aliases)) found.push({ key: 'org.problemAliases', grade });
      if (!(FINISH_STAGES as readonly string[]).includes(textOf(row.stage))) found.push({ key: 'org.problemFinishStage', grade });
      if (longerThan(row.process, NAME_MAX)) found.push({ key: 'org.problemProcessLength', grade });
      if (longerThan(row.note, NOTE_MAX)) found.push({ key: 'org.problemNote', grade });
      return found;
    });
    const repeats = repeatsOf(rows, () => '', (row) => nonBlank([textOf(row.name), ...rowAliases(row)]));
    const repeated = rows.flatMap((row, index) => {
      const text = repeats[index];
      return text === undefined ? [] : [{ key: 'org.problemFinishRepeat', grade: textOf(row.name), text }];
    });
    return [...problems, ...tooMany(rows, 200), ...repeated];
  },
  edited: (row, key, preset) => dropPresetNote('finishes', row, key, preset),
};

const SHEETS_COLUMNS: readonly LibraryColumn[] = [
  { key: 'category', kind: 'text', max: CATEGORY_MAX },
  { key: 'thickness_mm', kind: 'number' },
  { key: 'sizes_mm', kind: 'sizes' },
  { key: 'note', kind: 'text', max: NOTE_MAX },
];

const goodSizes = (value: unknown) =>
  Array.isArray(value) &&
  value.length >= 1 &&
  value.length <= 10 &&
  value.every((pair) => Array.isArray(pair) && pair.length === 2 && pair.every((side) => within(side, 100, 20000)));

export const SHEETS_SPEC: LibrarySpec = {
  id: 'sheets',
  rowId: 'sheet',
  pricingKey: 'sheets',
  titleKey: 'org.sheets',
  helpKey: 'org.sheetsHelp',
  addKey: 'org.addSheet',
  columns: SHEETS_COLUMNS,
  toDraft: toDraftOf(SHEETS_COLUMNS),
  fromDraft: fromDraftOf(SHEETS_COLUMNS),
  blank: () => ({ category: '', thickness_mm: 1, sizesText: '1250 × 2500', note: '' }),
  clean: cleanOf(SHEETS_COLUMNS, ['category']),
  problems: (rows) => {
    const shared = categoryRowProblems('sheets', rows);
    const problems = rows.flatMap((row, index) => {
      const found = shared[index]!;
      const grade = categoryLabel(row);
      if (!goodSizes(row.sizes_mm)) found.push({ key: 'org.problemSheetSizes', grade });
      if (longerThan(row.note, NOTE_MAX)) found.push({ key: 'org.problemNote', grade });
      return found;
    });
    return [...problems, ...tooMany(rows, 500)];
  },
  edited: (row, key, preset) => dropPresetNote('sheets', row, key, preset),
};

/** The four tables in the order the organisation page shows them. */
export const LIBRARY_SPECS: readonly LibrarySpec[] = [BENDS_SPEC, HOLES_SPEC, FINISHES_SPEC, SHEETS_SPEC];
