// The pricing library's panels on the organisation page, against the stand-in: what each panel
// saves, what blocks a save, a write that lost to another administrator, which changes reset a
// working copy, the preset tables, and what members see and may do.
import { focusManager } from '@tanstack/react-query';
import { act, fireEvent, waitFor } from '@testing-library/react';
import type { ReactNode } from 'react';
import { afterEach, describe, expect, test, vi } from 'vitest';
import { renderOrganizationPage } from '../../tests/organizationPage';
import { standinBackend } from '../../tests/standinBackend';

vi.mock('../data/backendClient', async () => (await import('../../tests/standinBackend')).standinBackendModule());
const { showToast } = vi.hoisted(() => ({ showToast: vi.fn() }));
vi.mock('@siemens/ix-react', async (original) => ({ ...(await original<object>()), showToast }));

// The rates' placeholders are the engine's built-in values, read here from the real engine.
vi.mock('../quote', async (original) => {
  const { quoteEngine } = await import('../../tests/quoteEngine');
  const { defaultPricing } = await import('../quote/engine');
  return { ...(await original<object>()), loadBuiltinPricing: async () => defaultPricing(quoteEngine) };
});

const { backendClient, standin } = await standinBackend();
const { activeGuard } = await import('../platform/unsavedGuard');
const { translator } = await import('../i18n/translator');
const { OrganizationPage } = await import('./OrganizationPage');
const { PRICING_PRESET } = await import('../../standin/orgSettings');
const org = await import('./index');

const t = (key: string, options?: Record<string, unknown>) => translator.t(key, options);

afterEach(() => {
  standin.faults.clear();
  showToast.mockClear();
  document.body.innerHTML = '';
});

const PRICING = {
  labor_rate: 60,
  vat_rate: 0.13,
  terms: { payment: '月结 30 天', notes: ['含税价'] },
  materials: [
    { grade: 'Q235', aliases: ['A3'], density: 7.85, price_per_kg: 5, category: '碳钢' },
    { grade: 'SUS304', density: 7.93, price_per_kg: 17.2 },
  ],
  parts: [{ name: '门锁', spec: 'MS705', unit: '个', unit_cost: 18.5 }],
  processes: [
    { name: '激光切割', method: 'cut', setup_h: 0.1 },
    { name: '装配', method: 'estimate' },
  ],
  cutting: [{ category: '不锈钢', thickness_mm: 1.5, speed_m_min: 6, pierce_s: 1 }],
  holes: [{ kind: 'tapped', spec: 'M4', hole_mm: 3.3 }],
};

function reset(pricing: Record<string, unknown> = PRICING) {
  for (const row of [...standin.db.rows('org_settings')]) standin.db.delete('org_settings', row);
  standin.seed('org_settings', { id: 1, company: { name: 'Vorn' }, pricing: structuredClone(pricing), updated_at: '2026-03-01T08:00:00Z' });
}
const stored = () => standin.db.find('org_settings', 'id', 1)!.pricing as Record<string, unknown>;
/** Another administrator's write, straight into the backend. */
const writeElsewhere = (changes: Record<string, unknown>) => {
  const row = standin.db.find('org_settings', 'id', 1)!;
  standin.db.update('org_settings', row, { pricing: { ...(row.pricing as object), ...changes } });
};

type Panels = (editable: boolean) => ReactNode;
/** The page as the route shows it, or with only the given panels in its libraries slot. */
const renderPage = (options?: { admin?: boolean }, libraries?: Panels) =>
  renderOrganizationPage({ standin, backendClient, OrganizationPage: libraries ? () => <OrganizationPage slots={{ libraries }} /> : OrganizationPage }, options);

/** Only the named panels, in the page's order. */
const only =
  (...ids: string[]): Panels =>
  (editable) => <org.Panels panels={org.LIBRARY_PANELS.filter((panel) => ids.includes(panel.id))} editable={editable} />;

const byId = (id: string) => document.getElementById(id);
const el = (id: string) => {
  const found = byId(id);
  if (!found) throw new Error(`no element #${id}`);
  return found as HTMLElement & { disabled?: boolean; value?: unknown };
};
const shown = (id: string) => waitFor(() => el(id));
const kit = (id: string, name: string, detail: unknown) => act(() => void el(id).dispatchEvent(new CustomEvent(name, { detail, bubbles: true })));
const type = (id: string, value: string | number | undefined) => kit(id, 'valueChange', value);
const tick = (id: string, on: boolean) => kit(id, 'checkedChange', on);
const click = (id: string) => act(() => void fireEvent.click(el(id)));
const rows = (panel: string) => document.querySelectorAll(`#${panel}-table tbody tr`).length;
const problems = (panel: string) => [...document.querySelectorAll(`#${panel}-problems li`)].map((item) => item.textContent);
const saved = () => waitFor(() => expect(showToast).toHaveBeenCalledWith(expect.objectContaining({ type: 'success', message: t('settings.saved') })));
/** The window coming back into focus refetches the settings, as it does in the program. */
const refetch = () =>
  act(() => {
    focusManager.setFocused(false);
    focusManager.setFocused(true);
  });

async function save(panel: string) {
  await waitFor(() => expect(el(`${panel}-save`).disabled).toBe(false));
  await click(`${panel}-save`);
  await saved();
}

const presetBends = PRICING_PRESET.bends.map((row) => ({ ...row }));

describe('the library panels for an administrator', () => {
  test.each<[string, string, () => Promise<void>, Record<string, unknown>]>([
    [
      'materials: a changed price and an added grade',
      'org-materials',
      async () => {
        await type('org-materials-1-price_per_kg', 18.4);
        await click('org-material-add');
        await type('org-materials-2-grade', ' 6061 ');
        await type('org-materials-2-aliases', '铝 6061， AL6061；铝 6061');
        await type('org-materials-2-density', undefined);
        await type('org-materials-2-density', 2.7);
      },
      {
        materials: [
          PRICING.materials[0],
          { grade: 'SUS304', density: 7.93, price_per_kg: 18.4 },
          { grade: '6061', aliases: ['铝 6061', 'AL6061'], density: 2.7, price_per_kg: 0 },
        ],
      },
    ],
    [
      'bought-in items: outsourced, with a spec of only spaces left out',
      'org-items',
      async () => {
        await click('org-item-add');
        await type('org-items-1-name', '镀锌');
        await type('org-items-1-kind', 'outsourced');
        await type('org-items-1-spec', '  ');
        await type('org-items-1-unit_cost', 2.5);
      },
      { parts: [PRICING.parts[0], { name: '镀锌', unit: t('quoteEditor.defaultUnit'), unit_cost: 2.5, kind: 'outsourced' }] },
    ],
    [
      'processes: an estimate becomes a bend with three levels and a set-up',
      'org-processes',
      async () => {
        await type('org-processes-1-method', 'bend');
        for (const [level, value] of [['simple', 0.5], ['normal', 1], ['complex', 2]] as const) await type(`org-processes-1-${level}`, value);
        await type('org-processes-1-setup_h', 0.2);
        await type('org-processes-0-rate', 180);
      },
      {
        processes: [
          { name: '激光切割', method: 'cut', setup_h: 0.1, rate: 180 },
          { name: '装配', method: 'bend', levels: { simple: 0.5, normal: 1, complex: 2 }, setup_h: 0.2 },
        ],
      },
    ],
    [
      'cutting: an emptied pierce time stores 0',
      'org-cutting',
      async () => {
        await type('org-cutting-0-speed_m_min', 7.5);
        await type('org-cutting-0-pierce_s', undefined);
      },
      { cutting: [{ category: '不锈钢', thickness_mm: 1.5, speed_m_min: 7.5, pierce_s: 0 }] },
    ],
    [
      'bends from the preset: a changed deduction drops the preset note it no longer matches',
      'org-bends',
      async () => {
        await type('org-bends-1-deduction_mm', 2.7);
      },
      { bends: [presetBends[0], { category: '冷轧板', thickness_mm: 1.5, v_mm: 10, deduction_mm: 2.7 }, presetBends[2]] },
    ],
    [
      'holes: after finishing, with an alias',
      'org-holes',
      async () => {
        await tick('org-holes-0-after_finish', true);
        await type('org-holes-0-aliases', 'M4x0.7');
      },
      { holes: [{ kind: 'tapped', spec: 'M4', aliases: ['M4x0.7'], hole_mm: 3.3, after_finish: true }] },
    ],
    [
      'finishes from the preset: one removed, one added',
      'org-finishes',
      async () => {
        await click('org-finishes-1-remove');
        await click('org-finish-add');
        await type('org-finishes-1-name', '阳极氧化');
        await type('org-finishes-1-stage', 'after_weld');
      },
      { finishes: [PRICING_PRESET.finishes[0], { name: '阳极氧化', stage: 'after_weld' }] },
    ],
    [
      'sheets from the preset: two sizes typed loosely',
      'org-sheets',
      async () => {
        await type('org-sheets-0-sizes_mm', '1250x2500、 1500*3000');
      },
      { sheets: [{ category: '冷轧板', thickness_mm: 1, sizes_mm: [[1250, 2500], [1500, 3000]] }] },
    ],
    [
      'sheet rules: a percentage and a length; an emptied rule drops back to its fallback',
      'org-sheet-rules',
      async () => {
        await type('org-rule-nest_utilisation', 80);
        await type('org-rule-max_bend_length_mm', 2500);
        await type('org-rule-max_bend_length_mm', undefined);
        await type('org-rule-weld_gap_mm', 0.3);
      },
      { nest_utilisation: 0.8, weld_gap_mm: 0.3 },
    ],
    [
      'rates and terms: an emptied VAT and labour rate have no own value any more, the prefix keeps its allowed characters, other terms stay',
      'org-rates',
      async () => {
        await type('org-vat_rate', undefined);
        await type('org-labor_rate', undefined);
        await type('org-gross_margin', 22.5);
        await type('org-number_prefix', 'VN-报价_');
        await type('org-term-payment', '');
        await type('org-term-warranty', '一年');
      },
      { vat_rate: undefined, labor_rate: undefined, gross_margin: 0.225, number_prefix: 'VN-_', terms: { notes: ['含税价'], warranty: '一年' } },
    ],
  ])('%s', async (_case, panel, edit, changed) => {
    reset();
    await renderPage({ admin: true }, only(panel));
    await shown(`${panel}-save`);
    await waitFor(() => expect(byId(`${panel}-loading`)).toBeNull());
    expect(el(`${panel}-save`).disabled).toBe(true);
    await edit();
    await save(panel);
    // Only the panel's own keys changed; an emptied value is no own value.
    expect(stored()).toEqual({ ...PRICING, ...changed });
    for (const [key, value] of Object.entries(changed)) if (value === undefined) expect(stored()).not.toHaveProperty(key);
    await waitFor(() => expect(el(`${panel}-save`).disabled).toBe(true));
  });

  test('problems are listed and block the save until corrected; Discard brings back the stored rows', async () => {
    reset();
    await renderPage({ admin: true }, only('org-materials', 'org-sheets', 'org-rates'));
    await shown('org-materials-save');
    expect(byId('org-materials-problems')).toBeNull();
    await type('org-materials-0-density', 0.05);
    await type('org-materials-1-grade', 'q 235');
    expect(problems('org-materials')).toEqual([t('org.problemDensity', { grade: 'Q235' }), t('org.problemDuplicate', { grade: 'q 235' })]);
    expect(el('org-materials-save').disabled).toBe(true);
    expect(el('org-materials-discard').disabled).toBe(false);

    await type('org-materials-0-density', 7.85);
    await type('org-materials-1-grade', 'SUS 304');
    expect(byId('org-materials-problems')).toBeNull();
    expect(el('org-materials-save').disabled).toBe(false);

    await click('org-materials-discard');
    expect(el('org-materials-1-grade').value).toBe('SUS304');
    expect(el('org-materials-save').disabled).toBe(true);

    // A sizes text that can't be read blocks the sheets, naming the row.
    await type('org-sheets-0-sizes_mm', '1250 by 2500');
    expect(problems('org-sheets')).toEqual([t('org.problemSheetSizes', { grade: '冷轧板 1 mm' })]);
    // A validity that isn't a whole number of days marks the field and blocks the rates.
    await type('org-validity_days', 7.5);
    expect((el('org-validity_days') as HTMLElement & { invalidText?: string }).invalidText).toBe(t('org.validityWholeDays'));
    expect(el('org-rates-save').disabled).toBe(true);
    expect(stored()).toEqual(PRICING);
  });

  test('a save that lost to another administrator keeps the edits and says so; Save anyway writes them over, Discard takes theirs', async () => {
    reset();
    await renderPage({ admin: true }, only('org-materials'));
    await shown('org-materials-save');
    await type('org-materials-0-price_per_kg', 5.5);
    const theirs = [{ grade: 'Q235', density: 7.85, price_per_kg: 4.8 }];
    standin.faults.before({ path: 'rpc/org_set_pricing' }, () => writeElsewhere({ materials: theirs }));
    await click('org-materials-save');
    await waitFor(() => expect(showToast).toHaveBeenCalledWith(expect.objectContaining({ type: 'warning', message: t('org.editsKept') })));
    await waitFor(() => expect(byId('org-materials-changed')?.textContent).toContain(t('org.editsKept')));
    expect(rows('org-materials')).toBe(2);
    expect(el('org-materials-0-price_per_kg').value).toBe(5.5);
    expect(stored().materials).toEqual(theirs);
    expect(activeGuard()?.pending()).toBe(true);

    // Saved anyway, the edit is written over theirs, on purpose, and only the edit: what they
    // changed beside it (the row they removed, the aliases and category they cleared) stays theirs.
    await click('org-materials-save-anyway');
    await saved();
    expect(stored().materials).toEqual([{ ...theirs[0], price_per_kg: 5.5 }]);
    await waitFor(() => expect(byId('org-materials-changed')).toBeNull());
    expect(rows('org-materials')).toBe(1);
    expect(el('org-materials-save').disabled).toBe(true);

    // Met again, Discard takes the other values.
    await type('org-materials-0-price_per_kg', 20);
    standin.faults.before({ path: 'rpc/org_set_pricing' }, () => writeElsewhere({ materials: theirs }));
    await click('org-materials-save');
    await click((await shown('org-materials-take-theirs')).id);
    await waitFor(() => expect(el('org-materials-0-price_per_kg').value).toBe(4.8));
    expect(rows('org-materials')).toBe(1);
    expect(byId('org-materials-changed')).toBeNull();
    expect(el('org-materials-save').disabled).toBe(true);
  }, 20_000);

  test('a rule stored as something other than a number reads as unset, and its save is based on what is stored', async () => {
    reset({ ...PRICING, nest_utilisation: '0.8' });
    await renderPage({ admin: true }, only('org-sheet-rules'));
    await shown('org-rule-nest_utilisation');
    expect(el('org-rule-nest_utilisation').value).toBe(75);
    await type('org-rule-nest_utilisation', 82);
    await save('org-sheet-rules');
    expect(stored().nest_utilisation).toBe(0.82);
  });

  test('a copy without edits follows the stored keys; one with edits keeps them, says so, and its save meets the conflict', async () => {
    reset();
    await renderPage({ admin: true }, only('org-materials', 'org-rates'));
    await shown('org-materials-save');
    await type('org-materials-0-price_per_kg', 5.5);
    try {
      // Another administrator changes a key of the rates, which hold no edits: they follow it.
      writeElsewhere({ logistics_rate: 0.02 });
      await refetch();
      await waitFor(() => expect(el('org-logistics_rate').value).toBe(2));
      expect(byId('org-rates-changed')).toBeNull();
      expect(el('org-materials-0-price_per_kg').value).toBe(5.5);

      // Saving the rates leaves the unsaved materials alone.
      await type('org-labor_rate', 65);
      await save('org-rates');
      expect(stored()).toMatchObject({ labor_rate: 65, logistics_rate: 0.02, materials: PRICING.materials });
      expect(el('org-materials-0-price_per_kg').value).toBe(5.5);
      expect(el('org-materials-save').disabled).toBe(false);

      // A rate being typed survives another administrator's change to any rate.
      await type('org-gross_margin', 31);
      writeElsewhere({ vat_rate: 0.09 });
      await refetch();
      await waitFor(() => expect(byId('org-rates-changed')?.textContent).toContain(t('org.editsKept')));
      expect(el('org-gross_margin').value).toBe(31);
      // Discard takes the stored values.
      await click('org-rates-discard');
      await waitFor(() => expect(el('org-vat_rate').value).toBe(9));
      expect(el('org-gross_margin').value).toBeUndefined();
      expect(byId('org-rates-changed')).toBeNull();

      // Another administrator's materials don't replace the unsaved ones; saving them meets the
      // conflict, which keeps them and says so again.
      const theirs = [{ grade: 'Q345', density: 7.85, price_per_kg: 6 }];
      writeElsewhere({ materials: theirs });
      await refetch();
      await waitFor(() => expect(byId('org-materials-changed')).not.toBeNull());
      expect(el('org-materials-0-grade').value).toBe('Q235');
      expect(el('org-materials-0-price_per_kg').value).toBe(5.5);
      await click('org-materials-save');
      await waitFor(() => expect(showToast).toHaveBeenCalledWith(expect.objectContaining({ type: 'warning', message: t('org.editsKept') })));
      expect(el('org-materials-0-price_per_kg').value).toBe(5.5);
      expect(byId('org-materials-changed')).not.toBeNull();
      expect(stored().materials).toEqual(theirs);
    } finally {
      focusManager.setFocused(undefined);
    }
  });

  test('what is typed while a save is under way is kept on top of what it saved', async () => {
    reset();
    await renderPage({ admin: true }, only('org-materials'));
    await shown('org-materials-save');
    await type('org-materials-0-price_per_kg', 5.5);
    let answer: (() => void) | null = null;
    standin.faults.before({ path: 'rpc/org_set_pricing' }, () => new Promise<void>((resolve) => (answer = resolve)));
    await click('org-materials-save');
    // The save is held at the backend: type on, then let it go once it has got there.
    await waitFor(() => expect(answer).not.toBeNull());
    await type('org-materials-1-price_per_kg', 18);
    await act(async () => answer!());
    await saved();
    expect(stored().materials).toEqual([{ ...PRICING.materials[0], price_per_kg: 5.5 }, PRICING.materials[1]]);
    expect(el('org-materials-0-price_per_kg').value).toBe(5.5);
    expect(el('org-materials-1-price_per_kg').value).toBe(18);
    await waitFor(() => expect(el('org-materials-save').disabled).toBe(false));
    showToast.mockClear();
    await save('org-materials');
    expect((stored().materials as { price_per_kg: number }[]).map((row) => row.price_per_kg)).toEqual([5.5, 18]);
  }, 20_000);

  test('unsaved panels hold the page behind the guard; saved or discarded, they let it go', async () => {
    reset();
    await renderPage({ admin: true }, only('org-materials', 'org-rates'));
    await shown('org-materials-save');
    expect(activeGuard()?.pending()).toBe(false);
    await type('org-materials-0-price_per_kg', 5.5);
    await type('org-gross_margin', 31);
    expect(activeGuard()?.pending()).toBe(true);
    await click('org-materials-discard');
    expect(activeGuard()?.pending()).toBe(true);
    await save('org-rates');
    await waitFor(() => expect(activeGuard()?.pending()).toBe(false));
  });

  test('an emptied validity has no own value and can be saved; the defaults in force are the placeholders', async () => {
    reset({ ...PRICING, validity_days: 15 });
    await renderPage({ admin: true }, only('org-rates'));
    await shown('org-rates-save');
    await type('org-validity_days', undefined);
    expect((el('org-validity_days') as HTMLElement & { invalidText?: string }).invalidText).toBeFalsy();
    await waitFor(() => expect(el('org-validity_days').getAttribute('placeholder')).toBe('30'));
    expect(el('org-min_unit_price').getAttribute('placeholder')).toBe('0');
    expect(el('org-suggestion_alert').getAttribute('placeholder')).toBe('50');
    await save('org-rates');
    expect(stored()).not.toHaveProperty('validity_days');
    // Every rate has a default that then applies, shown as its placeholder when it has no own value.
    await type('org-vat_rate', undefined);
    expect(el('org-vat_rate').value).toBeUndefined();
    expect(el('org-vat_rate').getAttribute('placeholder')).toBe('13');
  });

  test('stored terms that are no object are no terms: typing one term stores only that term', async () => {
    reset({ ...PRICING, terms: '月结30天' });
    await renderPage({ admin: true }, only('org-rates'));
    await shown('org-rates-save');
    await type('org-term-payment', '月结 60 天');
    await save('org-rates');
    expect(stored().terms).toEqual({ payment: '月结 60 天' });
  });

  test('an empty materials library says so before anything is searched', async () => {
    reset({ ...PRICING, materials: [] });
    await renderPage({ admin: true }, only('org-materials'));
    await shown('org-materials-search');
    expect(el('org-materials-empty').textContent).toBe(t('org.noMaterials'));
  });

  test("without materials of its own, the panel shows the engine's built-in list that pricing uses, read-only", async () => {
    const { materials: _, ...withoutMaterials } = PRICING;
    reset(withoutMaterials);
    await renderPage({ admin: true }, only('org-materials'));
    await waitFor(() => expect(rows('org-materials-builtin')).toBe(11));
    expect(el('org-materials-builtin').textContent).toContain(t('org.materialsBuiltin'));
    expect(el('org-materials-builtin-table').textContent).toContain('SUS304');
    expect(document.querySelectorAll('#org-materials-builtin-table ix-input, #org-materials-builtin-table ix-number-input')).toHaveLength(0);
    expect(byId('org-materials-empty')).toBeNull();
  });

  test.each([
    // Started from the built-in list on request: the added grade joins the eleven.
    { from: true, grades: 12 },
    // Saved alone, knowingly: the bar said the list takes the built-in one's place.
    { from: false, grades: 1 },
  ])('the first list of its own says it takes the built-in list’s place (started from it: $from)', async ({ from, grades }) => {
    const { materials: _, ...withoutMaterials } = PRICING;
    reset(withoutMaterials);
    await renderPage({ admin: true }, only('org-materials'));
    await waitFor(() => expect(rows('org-materials-builtin')).toBe(11));
    await click('org-material-add');
    await waitFor(() => expect(el('org-materials-builtin').textContent).toContain(t('org.materialsReplaceBuiltin')));
    if (from) await click('org-materials-from-builtin');
    const added = from ? 11 : 0;
    await type(`org-materials-${added}-grade`, 'Q345');
    await type(`org-materials-${added}-price_per_kg`, 5.2);
    await save('org-materials');
    const list = stored().materials as { grade: string }[];
    expect(list).toHaveLength(grades);
    expect(list.some((row) => row.grade === 'SUS304')).toBe(from);
    expect(list.at(-1)).toEqual({ grade: 'Q345', density: 7.85, price_per_kg: 5.2 });
    // Its own list now: the built-in one is no longer shown.
    await waitFor(() => expect(byId('org-materials-builtin')).toBeNull());
  });

  test('started from the built-in list after a built-in grade was typed, the typed one stands alone for its grade', async () => {
    const { materials: _, ...withoutMaterials } = PRICING;
    reset(withoutMaterials);
    await renderPage({ admin: true }, only('org-materials'));
    await waitFor(() => expect(rows('org-materials-builtin')).toBe(11));
    await click('org-material-add');
    await type('org-materials-0-grade', 'SUS 304');
    await type('org-materials-0-price_per_kg', 30);
    await click((await shown('org-materials-from-builtin')).id);
    await save('org-materials');
    const list = stored().materials as { grade: string; price_per_kg: number }[];
    expect(list).toHaveLength(11);
    expect(list.filter((row) => row.grade.replace(' ', '') === 'SUS304')).toEqual([expect.objectContaining({ grade: 'SUS 304', price_per_kg: 30 })]);
  });

  test('the search filters materials without losing the hidden rows; adding clears it', async () => {
    reset();
    await renderPage({ admin: true }, only('org-materials'));
    await shown('org-materials-search');
    expect(el('org-materials-count').textContent).toBe(t('org.materialsCount', { count: 2 }));
    await type('org-materials-search', ' a3 ');
    expect([...document.querySelectorAll('#org-materials-table tbody tr')].map((row) => row.id)).toEqual(['org-materials-row-0']);
    await type('org-materials-search', '铜');
    expect(rows('org-materials')).toBe(0);
    expect(el('org-materials-empty').textContent).toBe(t('org.noMatch'));
    await click('org-material-add');
    expect(el('org-materials-search').value).toBe('');
    expect(rows('org-materials')).toBe(3);
    expect(el('org-materials-count').textContent).toBe(t('org.materialsCount', { count: 3 }));
  });

  test('processes: the cutting-rate hint, the labour rate as the rate’s placeholder, no levels for an estimate', async () => {
    reset();
    await renderPage({ admin: true }, only('org-processes'));
    await shown('org-cut-rate-hint');
    expect(el('org-processes-0-rate').getAttribute('placeholder')).toBe('60');
    expect(byId('org-processes-1-simple')).toBeNull();
    expect(byId('org-processes-1-setup_h')).toBeNull();
    await type('org-processes-0-rate', 150);
    await waitFor(() => expect(byId('org-cut-rate-hint')).toBeNull());
  });

  test('an unchanged preset cannot be saved; a preset that cannot be read offers no editing', async () => {
    const tables = only('org-bends', 'org-holes', 'org-finishes');
    reset();
    await renderPage({ admin: true }, tables);
    await shown('org-bends-preset');
    await waitFor(() => expect(rows('org-bends')).toBe(PRICING_PRESET.bends.length));
    expect(el('org-bends-save').disabled).toBe(true);
    // Typing the same value again is no edit: the preset note stays.
    await type('org-bends-0-deduction_mm', PRICING_PRESET.bends[0].deduction_mm);
    expect(el('org-bends-0-note').value).toBe('常用值');
    expect(el('org-bends-save').disabled).toBe(true);
    // The organisation's own list has no preset bar.
    expect(byId('org-holes-preset')).toBeNull();
    document.body.innerHTML = '';

    standin.faults.failOn({ path: 'rpc/pricing_preset' }, { status: 500, body: { code: 'XX000', message: 'down' } });
    await renderPage({ admin: true }, tables);
    expect((await shown('org-bends-no-preset')).textContent).toBe(t('org.presetUnreadable'));
    for (const id of ['org-bends-table', 'org-bend-add', 'org-bends-save', 'org-finishes-table']) expect(byId(id)).toBeNull();
    // A table the organisation has its own list for needs no preset.
    expect(rows('org-holes')).toBe(1);
    expect(byId('org-holes-save')).not.toBeNull();
  });
});

describe('the library panels for a member', () => {
  test('every panel is read-only, without add, remove, problems or save; a forced write is refused', async () => {
    reset({ ...PRICING, materials: [{ grade: 'Q235', density: 0.05, price_per_kg: 5.123456 }] });
    await renderPage();
    await shown('org-materials-table');
    await waitFor(() => expect(rows('org-bends')).toBe(PRICING_PRESET.bends.length));
    const panels = ['org-materials', 'org-items', 'org-processes', 'org-cutting', 'org-bends', 'org-holes', 'org-finishes', 'org-sheets', 'org-sheet-rules', 'org-rates'];
    expect([...document.querySelectorAll('#org-panels > section.rk-org-panel')].map((panel) => panel.id)).toEqual(panels);
    for (const panel of panels) {
      for (const part of ['save', 'discard', 'problems']) expect(byId(`${panel}-${part}`), `${panel}-${part}`).toBeNull();
    }
    expect(document.querySelectorAll('.rk-qe-add, [id$="-remove"], ix-input.rk-qe-cell, ix-number-input, ix-select, ix-checkbox')).toHaveLength(0);
    expect([...el('org-materials-row-0').querySelectorAll('td')].map((cell) => cell.textContent)).toEqual(['Q235', '', '', '0.05', '5.1235', '']);
    expect(document.querySelector('#org-items-table th.rk-org-unit')?.textContent).toBe(t('org.itemUnit'));
    expect(el('org-vat_rate').textContent).toBe('13 %');
    expect(el('org-labor_rate').textContent).toBe('60 /h');
    expect(el('org-min_unit_price').textContent).toBe('—');
    expect(el('org-rule-nest_utilisation').textContent).toBe('75 %');
    expect(el('org-processes-row-0').textContent).toContain(t('org.methods.cut'));
    expect(el('org-bends-preset').textContent).toBe(t('org.presetList'));
    expect(byId('org-cut-rate-hint')).toBeNull();

    const { error } = await backendClient.rpc('org_set_pricing', { p_patch: { materials: [] }, p_base: { materials: stored().materials } });
    expect(error).toMatchObject({ code: '42501' });
    expect(stored().materials).toEqual([{ grade: 'Q235', density: 0.05, price_per_kg: 5.123456 }]);
  });
});
