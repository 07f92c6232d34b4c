// The library editors' pure rules: typed lists, the tidy forms, the problems that block a save,
// the preset-note rule, what the rates and sheet-rule panels send, and their labels.
import { describe, expect, test } from 'vitest';
import { STRINGS_EN } from '../i18n/strings/en';
import { STRINGS_ZH_CN } from '../i18n/strings/zh-CN';
import {
  cutProblems,
  materialProblems,
  partProblems,
  processProblems,
  tidyCut,
  tidyMaterial,
  tidyPart,
  tidyProcess,
  blankMaterial,
  blankProcess,
  type Problem,
} from './libraryRules';
import { BENDS_SPEC, dropPresetNote, FINISHES_SPEC, HOLES_SPEC, SHEETS_SPEC, type LibrarySpec } from './librarySpecs';
import { parseAliases, parseSizes, sizesText } from './libraryText';
import { FACTORS, FINISH_STAGES, HOLE_KINDS, PROCESS_METHODS, SHEET_RULES } from '../quote';
import { changedKeys, changedWrite, sheetRuleProblems, TERM_KEYS, typedPrefix, typedTerm, validityInvalid } from './settingsRules';

const keys = (problems: Problem[]) => problems.map((problem) => problem.key.replace('org.problem', ''));
const label = (_key: string, fallback: string) => fallback;

describe('typed lists', () => {
  test.each([
    ['45#, 45钢；C45', ['45#', '45钢', 'C45']],
    ['Q235; Q235 ，q235,', ['Q235', 'q235']],
    ['不锈钢、SUS', ['不锈钢、SUS']],
    ['  ,  ;', []],
  ])('aliases %j', (text, aliases) => {
    expect(parseAliases(text)).toEqual(aliases);
  });

  test.each([
    ['1250x2500, 1500*3000', [[1250, 2500], [1500, 3000]]],
    ['1250 × 2500、1219.5 X 2438；， ', [[1250, 2500], [1219.5, 2438]]],
    ['1250 by 2500', []],
    ['1250 × 2500, 3000', []],
    ['-1250 × 2500', []],
    ['', []],
  ])('sizes %j', (text, pairs) => {
    expect(parseSizes(text)).toEqual(pairs);
  });

  test('stored sizes read back as they are written', () => {
    const text = sizesText([[1250, 2500], [1500, 3000]]);
    expect(text).toBe('1250 × 2500, 1500 × 3000');
    expect(parseSizes(text)).toEqual([[1250, 2500], [1500, 3000]]);
  });
});

describe('materials, bought-in items, processes and cutting', () => {
  test('tidy forms keep only what was given, trimmed', () => {
    expect(tidyMaterial({ ...blankMaterial(), grade: ' Q235 ', aliasesText: 'A3, A3 ', note: '  ', category: ' 碳钢 ' })).toEqual({
      grade: 'Q235',
      aliases: ['A3'],
      density: 7.85,
      price_per_kg: 0,
      category: '碳钢',
    });
    expect(tidyPart({ name: ' 门锁 ', kind: 'outsourced', spec: ' ', unit: '个', unit_cost: 18.5, aliasesText: '', note: '' })).toEqual({
      name: '门锁',
      unit: '个',
      unit_cost: 18.5,
      kind: 'outsourced',
    });
    // Levels only for methods that use them, set-up never for an estimate.
    expect(tidyProcess({ ...blankProcess(), name: '装配', method: 'estimate', levels: { simple: 1 }, setup_h: 0.5, rate: 80 })).toEqual({ name: '装配', method: 'estimate', rate: 80 });
    expect(tidyProcess({ ...blankProcess(), name: '焊接', method: 'length', levels: { normal: 0.25 }, setup_h: 0.2 })).toEqual({
      name: '焊接',
      method: 'length',
      levels: { normal: 0.25 },
      setup_h: 0.2,
    });
    expect(tidyCut({ category: ' 不锈钢 ', thickness_mm: 1.5, speed_m_min: 6, pierce_s: 1, note: '' })).toEqual({ category: '不锈钢', thickness_mm: 1.5, speed_m_min: 6, pierce_s: 1 });
  });

  const steel = (grade: string, more: object = {}) => ({ grade, density: 7.85, price_per_kg: 5, ...more });
  test.each([
    ['a density below 0.1', [steel('Q235', { density: 0.05 })], ['Density']],
    ['the same grade written twice', [steel('Q235'), steel('q 235')], ['Duplicate']],
    ['a blank grade, twice', [steel(''), steel('')], ['NoGrade', 'NoGrade']],
    ['a negative price', [steel('Q235', { price_per_kg: -1 })], ['Price']],
    ['a category of 20 characters', [steel('Q235', { category: '𠮷'.repeat(20) })], []],
    ['a category of 21 characters', [steel('Q235', { category: '𠮷'.repeat(21) })], ['Category']],
  ])('materials: %s', (_case, rows, expected) => {
    expect(keys(materialProblems(rows))).toEqual(expected);
  });

  test('a repeated item is the same name and spec, spaces and case aside; the problem names both', () => {
    const problems = partProblems([
      { name: '门锁', spec: 'MS705', unit_cost: 1 },
      { name: '门 锁', spec: 'ms705', unit_cost: -1 },
      { name: '门锁', unit_cost: 1 },
      { name: '', unit_cost: 1 },
    ]);
    expect(problems).toEqual([
      { key: 'org.problemDuplicate', grade: '门 锁 ms705' },
      { key: 'org.problemPrice', grade: '门 锁 ms705' },
      { key: 'org.problemNoName' },
    ]);
  });

  test('processes: a blank name skips the row; a repeat names the first row; levels need all three within 0..10000', () => {
    const problems = processProblems([
      { name: '折弯', method: 'bend', levels: { simple: 0.5, normal: 1, complex: 3 } },
      { name: '', method: 'bend' },
      { name: ' 折 弯', method: 'bend', levels: { simple: 0.5, normal: 1 } },
      { name: '焊接', method: 'length', levels: { simple: 0.5, normal: 1, complex: 10001 } },
      { name: '装配', method: 'estimate' },
    ]);
    expect(problems).toEqual([
      { key: 'org.problemProcessName' },
      { key: 'org.problemProcessDuplicate', grade: '折弯' },
      { key: 'org.problemLevels', grade: ' 折 弯' },
      { key: 'org.problemLevels', grade: '焊接' },
    ]);
  });

  test('cutting rows repeat by trimmed category and thickness to the hundredth', () => {
    const cut = (category: string, thickness_mm: number, speed_m_min = 6) => ({ category, thickness_mm, speed_m_min, pierce_s: 1 });
    expect(cutProblems([cut('不锈钢', 1.5), cut('不锈钢', 1.501), cut('不锈钢', 0.05, 0), cut('不锈钢', 2, 200.5)])).toEqual([
      { key: 'org.problemCutDuplicate', grade: '不锈钢 1.501 mm' },
      { key: 'org.problemThickness', grade: '不锈钢 0.05 mm' },
      { key: 'org.problemSpeed', grade: '不锈钢 0.05 mm' },
      { key: 'org.problemSpeed', grade: '不锈钢 2 mm' },
    ]);
  });
});

describe('the four preset tables', () => {
  const tidy = (spec: LibrarySpec, drafts: Record<string, unknown>[]) => spec.clean(drafts.map((draft) => spec.fromDraft({ ...spec.blank(), ...draft })));

  test('clean rows keep optional values only when set, in the stored order', () => {
    expect(tidy(BENDS_SPEC, [{ category: ' 冷轧板 ', radius_mm: 0, note: ' ' }])).toEqual([{ category: '冷轧板', thickness_mm: 1, v_mm: 8, deduction_mm: 2, radius_mm: 0 }]);
    expect(tidy(HOLES_SPEC, [{ spec: ' M4 ', aliasesText: 'M4x0.7, ', after_finish: false }])).toEqual([{ kind: 'tapped', spec: 'M4', aliases: ['M4x0.7'], hole_mm: 1 }]);
    expect(tidy(FINISHES_SPEC, [{ name: '喷粉', outsourced: true, keep_film: false }])).toEqual([{ name: '喷粉', stage: 'last', outsourced: true }]);
    expect(tidy(SHEETS_SPEC, [{ category: '冷轧板', sizesText: '1250 by 2500' }])).toEqual([{ category: '冷轧板', thickness_mm: 1, sizes_mm: [] }]);
  });

  const bend = (more: object = {}) => ({ category: '冷轧板', thickness_mm: 1, v_mm: 8, deduction_mm: 2, ...more });
  const hole = (more: object = {}) => ({ kind: 'tapped', spec: 'M4', hole_mm: 3.3, ...more });
  const finish = (more: object = {}) => ({ name: '喷粉', stage: 'last', ...more });
  const sheet = (more: object = {}) => ({ category: '冷轧板', thickness_mm: 1, sizes_mm: [[1250, 2500]], ...more });
  test.each<[string, LibrarySpec, Record<string, unknown>[], string[]]>([
    ['bends: blank category, repeated identity', BENDS_SPEC, [bend({ category: '' }), bend(), bend({ category: '冷轧板 ' })], ['RowNoCategory', 'RowDuplicate']],
    ['bends: every bound', BENDS_SPEC, [bend({ thickness_mm: 51, v_mm: 0, deduction_mm: 100.5, radius_mm: -1, min_flange_mm: 1001, hem_deduction_mm: 51, note: 'n'.repeat(201) })],
      ['SheetThickness', 'BendV', 'BendDeduction', 'BendRadius', 'BendFlange', 'BendHem', 'Note']],
    ['bends: more than 500 rows', BENDS_SPEC, Array.from({ length: 501 }, (_, i) => bend({ thickness_mm: 0.1 + i * 0.01 })), ['TooMany']],
    ['holes: unknown kind, blank spec', HOLES_SPEC, [hole({ kind: 'rivet', spec: '' })], ['HoleKind', 'NoSpec']],
    ['holes: full-width spec, bad aliases, sizes', HOLES_SPEC, [hole({ spec: 'Ｍ４', aliases: ['a'.repeat(41)], hole_mm: 0, min_thickness_mm: 51 })],
      ['SpecAscii', 'Aliases', 'HoleSize', 'HoleMinThickness']],
    ['holes: a spec that is another row’s alias, within the kind only', HOLES_SPEC,
      [hole(), hole({ spec: 'M5', aliases: ['m 4'] }), hole({ kind: 'pem_nut' })], ['HoleRepeat', 'HoleRepeat']],
    ['finishes: blank name, long name, unknown stage', FINISHES_SPEC, [finish({ name: '' }), finish({ name: 'n'.repeat(41), stage: 'first' })], ['FinishNoName', 'NameLength', 'FinishStage']],
    ['finishes: a name repeated as an alias anywhere', FINISHES_SPEC, [finish({ aliases: ['喷塑'] }), finish({ name: '喷 塑' })], ['FinishRepeat', 'FinishRepeat']],
    ['sheets: no sizes, too many, out of range', SHEETS_SPEC,
      [sheet({ sizes_mm: [] }), sheet({ thickness_mm: 2, sizes_mm: Array.from({ length: 11 }, () => [1250, 2500]) }), sheet({ thickness_mm: 3, sizes_mm: [[99, 2500]] })],
      ['SheetSizes', 'SheetSizes', 'SheetSizes']],
  ])('%s', (_case, spec, rows, expected) => {
    expect(keys(spec.problems(rows, label))).toEqual(expected);
  });

  test('problems name the row: category and thickness, the kind’s label and spec, the repeated text', () => {
    const holeLabel = (key: string, fallback: string) => (key === 'org.holeKind.tapped' ? '攻丝孔' : fallback);
    expect(BENDS_SPEC.problems([bend({ thickness_mm: undefined })], label)).toContainEqual({ key: 'org.problemSheetThickness', grade: '冷轧板 ? mm' });
    expect(HOLES_SPEC.problems([hole(), hole({ spec: 'M5', aliases: ['m4'] })], holeLabel)).toEqual([
      { key: 'org.problemHoleRepeat', grade: '攻丝孔 M4', text: 'M4' },
      { key: 'org.problemHoleRepeat', grade: '攻丝孔 M5', text: 'm4' },
    ]);
    expect(HOLES_SPEC.problems([hole({ kind: 'rivet', spec: '' })], holeLabel)[0]).toEqual({ key: 'org.problemHoleKind', grade: 'rivet' });
  });

  test.each([
    ['a value changed: the preset’s note goes', 'deduction_mm', '常用值', ''],
    ['the note differs from the preset’s: it stays', 'deduction_mm', '实测', '实测'],
    ['the identity changed: the note stays', 'thickness_mm', '常用值', '常用值'],
    ['the aliases changed: the note stays', 'aliases', '常用值', '常用值'],
    ['the note itself changed: it stays', 'note', '常用值', '常用值'],
  ])('preset-note rule: %s', (_case, key, note, kept) => {
    const preset = { ...bend({ thickness_mm: 1.5 }), note: '常用值' };
    expect(dropPresetNote('bends', { ...bend(), note }, key, preset).note).toBe(kept);
  });

  test('a new die opening also drops the radius and flange that follow from it, then the preset note', () => {
    const preset = { ...bend(), radius_mm: 1, note: '常用值' };
    expect(BENDS_SPEC.edited({ ...bend({ v_mm: 10 }), radius_mm: 1, min_flange_mm: 5, hem_deduction_mm: 1, note: '常用值' }, 'v_mm', preset)).toEqual({
      ...bend({ v_mm: 10 }),
      radius_mm: undefined,
      min_flange_mm: undefined,
      hem_deduction_mm: 1,
      note: '',
    });
  });
});

describe('rates and sheet rules', () => {
  test('changed keys treat absent and null alike and compare objects by content; the write is based on what was read', () => {
    const stored = { vat_rate: 0.13, terms: { payment: '月结', notes: ['a'] }, labor_rate: null };
    const working = { vat_rate: 0.13, terms: { notes: ['a'], payment: '月结' }, gross_margin: 0.2 };
    expect(changedKeys(['vat_rate', 'terms', 'labor_rate', 'gross_margin'], working, stored)).toEqual(['gross_margin']);
    expect(changedWrite(['gross_margin', 'vat_rate'], { gross_margin: 0.2 }, { vat_rate: 'x' })).toEqual({
      patch: { gross_margin: 0.2, vat_rate: null },
      base: { gross_margin: null, vat_rate: 'x' },
    });
  });

  test.each([
    [undefined, false],
    [1, false],
    [3650, false],
    [0, true],
    [3651, true],
    [7.5, true],
  ])('validity %j invalid: %j', (value, invalid) => {
    expect(validityInvalid(value)).toBe(invalid);
  });

  test('the prefix keeps letters, digits, "_" and "-"; an emptied term goes, other terms stay', () => {
    expect(typedPrefix('QT-报价_2026 !')).toBe('QT-_2026');
    expect(typedPrefix('报价')).toBeUndefined();
    expect(typedTerm({ payment: '月结', notes: ['x'] }, 'payment', '')).toEqual({ notes: ['x'] });
    expect(typedTerm({ payment: '月结' }, 'payment', '')).toBeUndefined();
    expect(typedTerm(null, 'warranty', '一年')).toEqual({ warranty: '一年' });
  });

  test('a rule outside its bounds is a problem, the fallback standing in for an unset rule; percentages shown × 100', () => {
    expect(sheetRuleProblems({}, label)).toEqual([]);
    expect(sheetRuleProblems({ corner_gap_mm: 5.5, nest_utilisation: 0.05, max_bend_length_mm: 100 }, label)).toEqual([
      { key: 'org.problemSheetRule', name: 'corner_gap_mm', min: 0, max: 5, unit: 'mm' },
      { key: 'org.problemSheetRule', name: 'nest_utilisation', min: 10, max: 100, unit: '%' },
    ]);
  });
});

test('every label family that the screens name has its texts in both languages', () => {
  const families: [string, readonly string[]][] = [
    ['org.methods', PROCESS_METHODS],
    ['org.levelUnit', ['bend', 'length', 'area', 'count']],
    ['org.holeKind', HOLE_KINDS],
    ['org.finishStage', FINISH_STAGES],
    ['org.sheetRule', SHEET_RULES.map((rule) => rule.key)],
    ['org.sheetRuleHelp', SHEET_RULES.map((rule) => rule.key)],
    ['quoteEditor.factor', FACTORS.map((factor) => factor.key)],
    ['quoteEditor.terms', TERM_KEYS],
    ['quoteEditor.levels', ['simple', 'normal', 'complex']],
    ['quoteEditor.confidence', ['high', 'medium', 'low']],
  ];
  const text = (table: object, path: string) => path.split('.').reduce<unknown>((node, part) => (node as Record<string, unknown> | undefined)?.[part], table);
  for (const [family, members] of families) {
    for (const member of members) {
      for (const table of [STRINGS_EN, STRINGS_ZH_CN]) expect(typeof text(table, `${family}.${member}`), `${family}.${member}`).toBe('string');
    }
  }
});
