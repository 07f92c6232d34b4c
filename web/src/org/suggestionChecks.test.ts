import { describe, expect, test } from 'vitest';
import type { OrgSuggestion } from '../data/records';
import { translator } from '../i18n/translator';
import { changeSize, correctedItems, currentEntry, displayValue, entryName, fieldChanges, isStale, settingsForm } from './suggestionChecks';

const t = translator.getFixedT('en');

const suggestion = (fields: Partial<OrgSuggestion>): OrgSuggestion => ({
  id: 's1',
  status: 'pending',
  library: 'materials',
  op: 'change',
  key: '',
  item: null,
  before: null,
  note: null,
  source: null,
  source_kind: 'notes',
  job_id: null,
  created_at: '2026-03-01T08:00:00Z',
  ...fields,
});

describe('change sizes', () => {
  test.each([
    [10, 35, 0.5, 'slip'],
    [10, 3, 0.5, 'slip'],
    [10, 30, 0.5, 'large'],
    [10, 16, 0.5, 'large'],
    [10, 6, 0.5, 'large'],
    [10, 14, 0.5, null],
    [10, 7, 0.5, null],
    [10, 13, 0.2, 'large'],
    [0, 100, 0.5, null],
  ])('%d → %d with the share %d is %s', (before, after, share, expected) => {
    expect(changeSize([{ field: 'price_per_kg', before, after }], share)).toBe(expected);
  });

  test('texts and missing befores are never sized', () => {
    expect(changeSize([{ field: 'note', before: 'a', after: 'b' }, { field: 'rate', before: undefined, after: 90 }], 0.5)).toBeNull();
  });
});

describe('field changes', () => {
  test('identity fields are left out; absent and null are alike; key order does not count', () => {
    const before = { grade: 'Q235', density: 7.85, price_per_kg: 10, note: null, levels: { simple: 1, normal: 2 } };
    const after = { grade: 'q 235', price_per_kg: 12, density: 7.85, levels: { normal: 2, simple: 1 } };
    expect(fieldChanges('materials', before, after)).toEqual([{ field: 'price_per_kg', before: 10, after: 12 }]);
  });

  test('without a before every non-identity field of the proposal is listed', () => {
    expect(fieldChanges('holes', null, { kind: 'tapped', spec: 'M5', hole_mm: 4.2, after_finish: true }).map((change) => change.field)).toEqual(['hole_mm', 'after_finish']);
  });
});

describe('the present entry and staleness', () => {
  test('a library without its own list is read from the preset; an own list hides the preset', () => {
    const preset = { bends: [{ category: '冷轧板', thickness_mm: 1, v_mm: 6, deduction_mm: 1.8 }] };
    const s = suggestion({ library: 'bends', key: '冷轧板|1.00' });
    expect(currentEntry({}, s, preset)).toEqual(preset.bends[0]);
    expect(currentEntry({ bends: null }, s, preset)).toEqual(preset.bends[0]);
    expect(currentEntry({ bends: [] }, s, preset)).toBeNull();
  });

  test('a settings value is its name and the own value, else null', () => {
    expect(currentEntry({ vat_rate: 0.13 }, suggestion({ library: 'settings', key: 'vat_rate' }), {})).toEqual({ name: 'vat_rate', value: 0.13 });
    expect(currentEntry({}, suggestion({ library: 'settings', key: 'vat_rate' }), {})).toEqual({ name: 'vat_rate', value: null });
    // The name is the agent's: what every object inherits is no value of the organisation's.
    expect(currentEntry({}, suggestion({ library: 'settings', key: 'constructor' }), {})).toEqual({ name: 'constructor', value: null });
  });

  test.each([
    ['the same entry', { grade: 'Q235', price_per_kg: 10 }, { price_per_kg: 10, grade: 'Q235' }, false],
    ['a changed entry', { grade: 'Q235', price_per_kg: 12 }, { grade: 'Q235', price_per_kg: 10 }, true],
    ['an entry added since', { grade: 'Q235', price_per_kg: 12 }, null, true],
    ['an entry removed since', null, { grade: 'Q235', price_per_kg: 10 }, true],
    ['still no entry', null, null, false],
  ])('%s', (_name, present, before, stale) => {
    expect(isStale(suggestion({ before }), present)).toBe(stale);
  });

  test('a new settings value the organisation has not set is not stale', () => {
    const s = suggestion({ library: 'settings', op: 'add', key: 'weld_gap_mm', item: { name: 'weld_gap_mm', value: 0.3 }, before: null });
    expect(isStale(s, { name: 'weld_gap_mm', value: null })).toBe(false);
    expect(isStale(s, { name: 'weld_gap_mm', value: 0.2 })).toBe(true);
  });
});

describe('display', () => {
  test.each([
    ['note', undefined, '—'],
    ['note', null, '—'],
    ['outsourced', true, '✓'],
    ['outsourced', false, '✗'],
    ['sizes_mm', [1250, 2500], '1250 × 2500'],
    ['aliases', ['喷塑', '静电喷涂'], '喷塑、静电喷涂'],
    ['levels', { simple: 1, normal: 2, complex: 3 }, '1 / 2 / 3'],
    ['extra', { a: 1 }, '{"a":1}'],
    ['method', 'bend', 'Per bend'],
    ['method', 'laser', 'laser'],
    ['method', 'constructor', 'constructor'],
    ['kind', 'toString', 'toString'],
    ['price_per_kg', 12.5, '12.5'],
  ])('%s %j shows as %s', (field, value, shown) => {
    expect(displayValue(t, field, value)).toBe(shown);
  });

  test.each([
    ['materials', { grade: 'SUS304' }, 'SUS304'],
    ['parts', { name: '拉手', spec: 'L120' }, '拉手 L120'],
    ['parts', { name: '拉手' }, '拉手'],
    ['cutting', { category: '不锈钢', thickness_mm: 1.5 }, '不锈钢 1.5 mm'],
    ['holes', { kind: 'tapped', spec: 'M4' }, 'Tapped hole M4'],
  ] as const)('a %s entry is named %s', (library, entry, name) => {
    expect(entryName(t, library, entry, '')).toBe(name);
  });

  test('settings are named by their label, else their key; percentages and units follow the rate or rule', () => {
    expect(entryName(t, 'settings', null, 'weld_gap_mm')).toBe('Weld gap');
    expect(entryName(t, 'settings', null, 'vat_rate')).toBe(t('quoteEditor.factor.vat_rate'));
    for (const key of ['new_rule', 'valueOf', '__proto__']) expect(entryName(t, 'settings', null, key)).toBe(key);
    expect(settingsForm('vat_rate')).toEqual({ percent: true });
    expect(settingsForm('nest_utilisation')).toEqual({ percent: true });
    expect(settingsForm('weld_gap_mm')).toEqual({ percent: false, unit: 'mm' });
    expect(settingsForm('labor_rate')).toEqual({ percent: false });
  });
});

describe('corrected items', () => {
  const listed = [
    suggestion({ id: 'a', item: { grade: 'Q235', price_per_kg: 35 } }),
    suggestion({ id: 'b', item: { grade: 'Q345', price_per_kg: 12 } }),
    suggestion({ id: 'c', library: 'settings', item: { name: 'vat_rate', value: 0.09 } }),
  ];

  test('only suggestions of the review with a correction that differs get a corrected item', () => {
    const corrections = new Map([
      ['a', new Map([['price_per_kg', 3.5]])],
      ['b', new Map([['price_per_kg', 12]])],
      ['c', new Map([['value', 0.06]])],
    ]);
    expect(correctedItems(listed, ['a', 'b'], corrections)).toEqual(new Map([['a', { grade: 'Q235', price_per_kg: 3.5 }]]));
    expect(correctedItems(listed, ['c'], corrections)).toEqual(new Map([['c', { name: 'vat_rate', value: 0.06 }]]));
  });

  test('corrections of suggestions no longer listed are ignored', () => {
    expect(correctedItems(listed, ['gone'], new Map([['gone', new Map([['price_per_kg', 1]])]]))).toEqual(new Map());
  });

  test.each(['__proto__', 'constructor', 'prototype'])('a correction of a field named %s is never written', (field) => {
    expect(correctedItems(listed, ['a'], new Map([['a', new Map([[field, 7]])]]))).toEqual(new Map());
  });
});
