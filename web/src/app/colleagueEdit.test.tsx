// Every editing panel against a colleague's edit, against the stand-in: a save held at the
// backend while the user types on, then another administrator's change of what the panel edits
// arriving while the user has edits of their own. Nothing typed may be lost without a word. The
// organisation's panels come from the page's own list, so a panel joins by being in it; the
// quotation editor's save is the other editing surface (colleagueEdit.quoteSave.test.ts).
import { focusManager } from '@tanstack/react-query';
import { act, fireEvent, waitFor } from '@testing-library/react';
import { afterEach, describe, expect, test, vi } from 'vitest';
import { renderOrganizationPage } from '../../tests/organizationPage';
import { quoteEngine } from '../../tests/quoteEngine';
import { standinBackend } from '../../tests/standinBackend';

vi.mock('../data/backendClient', async () => (await import('../../tests/standinBackend')).standinBackendModule());
const { showToast } = vi.hoisted(() => ({ showToast: vi.fn() }));
vi.mock('@siemens/ix-react', async (original) => ({ ...(await original<object>()), showToast }));
// The rates' placeholders are the engine's built-in values, read here from the real engine.
vi.mock('../quote', async (original) => {
  const { defaultPricing } = await import('../quote/engine');
  return { ...(await original<object>()), loadBuiltinPricing: async () => defaultPricing(quoteEngine) };
});

const backend = await standinBackend();
const { backendClient, standin } = backend;
const { translator } = await import('../i18n/translator');
const { OrganizationPage, EDITING_PANELS, Panels } = await import('../org');
const { activeGuard } = await import('../platform/unsavedGuard');

const t = (key: string) => translator.t(key);

afterEach(() => {
  standin.faults.clear();
  showToast.mockClear();
  focusManager.setFocused(undefined);
  document.body.innerHTML = '';
});

/** Settings in which every panel shows stored values of its own (no preset tables). */
const SETTINGS = {
  company: { name: 'Vorn', phone: '0571-1234' },
  pricing: {
    labor_rate: 60,
    materials: [
      { grade: 'Q235', density: 7.85, price_per_kg: 5 },
      { grade: 'SUS304', density: 7.93, price_per_kg: 17.2 },
    ],
    parts: [{ name: '门锁', spec: 'MS705', unit: '个', unit_cost: 18.5 }],
    processes: [{ name: '装配', method: 'estimate' }],
    cutting: [{ category: '不锈钢', thickness_mm: 1.5, speed_m_min: 6, pierce_s: 1 }],
    bends: [{ category: '冷轧板', thickness_mm: 1, v_mm: 6, deduction_mm: 1.8 }],
    holes: [{ kind: 'tapped', spec: 'M4', hole_mm: 3.3 }],
    finishes: [{ name: '喷粉', stage: 'last' }],
    sheets: [{ category: '冷轧板', thickness_mm: 1, sizes_mm: [[1250, 2500]] }],
  },
};

function reset() {
  for (const row of [...standin.db.rows('org_settings')]) standin.db.delete('org_settings', row);
  standin.seed('org_settings', { id: 1, ...structuredClone(SETTINGS), updated_at: '2026-03-01T08:00:00Z' });
}
type Stored = Record<string, unknown>;
/** The settings row as the backend holds it, company and pricing keys side by side. */
const stored = (): Stored => {
  const row = standin.db.find('org_settings', 'id', 1)!;
  return { company: row.company, ...(row.pricing as Stored) };
};
/** Another administrator's write of one value, straight into the backend. */
function writeElsewhere(key: string, value: unknown) {
  const row = standin.db.find('org_settings', 'id', 1)!;
  standin.db.update('org_settings', row, key === 'company' ? { company: value } : { pricing: { ...(row.pricing as object), [key]: value } });
}
/** Someone else's version of a stored value. */
function theirs(value: unknown): unknown {
  if (typeof value === 'number') return value + 0.5;
  if (typeof value === 'string') return `${value}·`;
  if (Array.isArray(value)) return value.slice(1);
  if (value && typeof value === 'object') return Object.fromEntries(Object.entries(value).map(([key, field]) => [key, theirs(field)]));
  return 'theirs';
}

const el = (id: string) => {
  const found = document.getElementById(id);
  if (!found) throw new Error(`no element #${id}`);
  return found as HTMLElement & { disabled?: boolean; value?: unknown };
};
const click = (id: string) => act(() => void fireEvent.click(el(id)));
/** The first field of the panel a user types into (its search box aside), and two values to type. */
function firstField(panel: string) {
  const field = [...document.querySelectorAll(`#${panel} ix-input, #${panel} ix-number-input`)].find((input) => !input.classList.contains('rk-org-search'));
  if (!field) throw new Error(`${panel} has no field`);
  const numeric = field.tagName === 'IX-NUMBER-INPUT';
  return { id: field.id, values: numeric ? [1, 2] : ['Typed1', 'Typed2'] };
}
const type = (id: string, value: unknown) => act(() => void el(id).dispatchEvent(new CustomEvent('valueChange', { detail: value, bubbles: true })));
const toasted = (type: string, message: string) => waitFor(() => expect(showToast).toHaveBeenCalledWith(expect.objectContaining({ type, message })));
/** The window coming back into focus, as when the user returns from another program. */
const refocus = () =>
  act(() => {
    focusManager.setFocused(false);
    focusManager.setFocused(true);
  });

/** The organisation page with this one editing panel (the company panel is the page's own), ready to save: its first field. */
async function showPanel(id: string, panel: (typeof EDITING_PANELS)[number]) {
  reset();
  const Page = () => <OrganizationPage slots={{ libraries: (editable) => (id === 'org-company' ? null : <Panels panels={[panel]} editable={editable} />) }} />;
  await renderOrganizationPage({ standin, backendClient, OrganizationPage: Page }, { admin: true });
  await waitFor(() => el(`${id}-save`));
  return firstField(id);
}

describe('an editing panel of the organisation page meets a colleague', () => {
  test('the page draws exactly the panels of the list', async () => {
    reset();
    await renderOrganizationPage({ standin, backendClient, OrganizationPage }, { admin: true });
    await waitFor(() => el('org-rates-save'));
    const saving = [...document.querySelectorAll('#org-panels section')].filter((section) => section.querySelector(`[id="${section.id}-save"]`));
    expect(saving.map((section) => section.id)).toEqual(EDITING_PANELS.map((panel) => panel.id));
  });

  test.each(EDITING_PANELS.map((panel) => [panel.id, panel] as const))('%s', async (id, panel) => {
    const field = await showPanel(id, panel);
    const [first, second] = field.values;
    const before = stored();

    // A save held at the backend while the user types on: what was typed then stays, unsaved.
    await type(field.id, first);
    let release: (() => void) | undefined;
    standin.faults.before({ path: /^rpc\/org_set_/ }, () => new Promise<void>((resolve) => (release = resolve)));
    await waitFor(() => expect(el(`${id}-save`).disabled).toBe(false));
    await click(`${id}-save`);
    await waitFor(() => expect(release).toBeDefined());
    await type(field.id, second);
    await act(async () => release!());
    await toasted('success', t('settings.saved'));
    const written = Object.keys(stored()).filter((key) => JSON.stringify(stored()[key]) !== JSON.stringify(before[key]));
    expect(written).toHaveLength(1);
    const [key] = written as [string];
    await waitFor(() => expect(el(`${id}-save`).disabled).toBe(false));
    expect(el(field.id).value).toBe(second);
    expect(activeGuard()?.pending()).toBe(true);

    // Another administrator changes the same value: the edit stays, and the panel says so.
    const mine = stored()[key];
    const other = theirs(mine);
    writeElsewhere(key, other);
    await refocus();
    await waitFor(() => expect(el(`${id}-changed`).textContent).toContain(t('org.editsKept')));
    expect(el(field.id).value).toBe(second);
    expect(activeGuard()?.pending()).toBe(true);

    // Saving meets the conflict and keeps the edit; saved anyway, it writes over theirs.
    showToast.mockClear();
    await click(`${id}-save`);
    await toasted('warning', t('org.editsKept'));
    expect(el(field.id).value).toBe(second);
    expect(stored()[key]).toEqual(other);
    await click(`${id}-save-anyway`);
    await toasted('success', t('settings.saved'));
    await waitFor(() => expect(document.getElementById(`${id}-changed`)).toBeNull());
    expect(stored()[key]).not.toEqual(other);
    expect(el(field.id).value).toBe(second);
    expect(el(`${id}-save`).disabled).toBe(true);
  }, 30_000);

  /**
   * Where a colleague changes a value of the panel that the user is not typing in (the user types
   * in the panel's first field): the path of that value in the stored row, and the value.
   */
  const ELSEWHERE: Record<string, readonly [readonly (string | number)[], unknown]> = {
    'org-company': [['company', 'phone'], '0571-9999'],
    'org-materials': [['materials', 1, 'price_per_kg'], 18],
    'org-items': [['parts', 0, 'unit_cost'], 20],
    'org-processes': [['processes', 0, 'note'], '外协'],
    'org-cutting': [['cutting', 0, 'speed_m_min'], 5],
    'org-bends': [['bends', 0, 'deduction_mm'], 1.7],
    'org-holes': [['holes', 0, 'hole_mm'], 3.4],
    'org-finishes': [['finishes', 0, 'stage'], 'after_weld'],
    'org-sheets': [['sheets', 0, 'sizes_mm'], [[1250, 2500], [1500, 3000]]],
    'org-sheet-rules': [['weld_gap_mm'], 0.3],
    'org-rates': [['vat_rate'], 0.06],
  };
  const at = (value: unknown, path: readonly (string | number)[]) => path.reduce<unknown>((inside, step) => (inside as Record<string, unknown> | undefined)?.[step], value);
  function writeAt(path: readonly (string | number)[], value: unknown) {
    const [key, ...inside] = path as [string, ...(string | number)[]];
    const whole = structuredClone(stored()[key]) ?? {};
    if (inside.length === 0) return writeElsewhere(key, value);
    (at(whole, inside.slice(0, -1)) as Record<string | number, unknown>)[inside.at(-1)!] = value;
    writeElsewhere(key, whole);
  }
  /** A plain Save, and Save anyway when it meets the colleague's change: what the user does to get their edit stored. */
  async function saveThrough(id: string) {
    showToast.mockClear();
    await click(`${id}-save`);
    await waitFor(() => expect(showToast).toHaveBeenCalled());
    if (showToast.mock.calls.some(([toast]) => (toast as { type: string }).type === 'warning')) {
      await waitFor(() => expect(el(`${id}-save-anyway`).disabled).toBe(false));
      showToast.mockClear();
      await click(`${id}-save-anyway`);
    }
    await toasted('success', t('settings.saved'));
  }

  test('every panel has a value a colleague changes beside the one typed in', () => {
    expect(Object.keys(ELSEWHERE)).toEqual(EDITING_PANELS.map((panel) => panel.id));
  });

  test.each(EDITING_PANELS.map((panel) => [panel.id, panel] as const))('%s keeps what a colleague changed beside the edit, save after save', async (id, panel) => {
    const field = await showPanel(id, panel);
    const [first, second] = field.values;
    const [path, value] = ELSEWHERE[id]!;

    // The colleague's write lands unseen while the user types in another value of the panel.
    await type(field.id, first);
    writeAt(path, value);
    await saveThrough(id);
    expect(at(stored(), path)).toEqual(value);
    await waitFor(() => expect(el(`${id}-save`).disabled).toBe(true));

    // The next edit and a plain Save write only that edit: the colleague's value is no edit of the user's.
    await type(field.id, second);
    await saveThrough(id);
    expect(at(stored(), path)).toEqual(value);
    expect(el(field.id).value).toBe(second);
    await waitFor(() => expect(el(`${id}-save`).disabled).toBe(true));
  }, 30_000);
});
