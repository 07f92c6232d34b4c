// The suggestions review on the organisation page, against the stand-in: the warnings, the
// corrections and what approving and rejecting send; what members see.
import { act, fireEvent, waitFor } from '@testing-library/react';
import { afterEach, describe, expect, test, vi } from 'vitest';
import { renderOrganizationPage } from '../../tests/organizationPage';
import { standinBackend } from '../../tests/standinBackend';

vi.mock('../data/backendClient', async () => (await import('../../tests/standinBackend')).standinBackendModule());
const { showToast } = vi.hoisted(() => ({ showToast: vi.fn() }));
vi.mock('@siemens/ix-react', async (original) => ({ ...(await original<object>()), showToast }));

const { backendClient, standin } = await standinBackend();
const { translator } = await import('../i18n/translator');
const { OrganizationPage } = await import('./OrganizationPage');

const t = (key: string, options?: Record<string, unknown>) => translator.t(key, options);

afterEach(() => {
  standin.faults.clear();
  showToast.mockClear();
});

const steel = (grade: string, price: number) => ({ grade, density: 7.85, price_per_kg: price });

function reset(pricing: Record<string, unknown>, suggestions: Record<string, unknown>[]) {
  for (const table of ['org_settings', 'org_suggestions']) for (const row of [...standin.db.rows(table)]) standin.db.delete(table, row);
  standin.seed('org_settings', { id: 1, company: { name: 'Vorn' }, pricing, updated_at: '2026-03-01T08:00:00Z' });
  // Newest first is the listing's order: the first given is the newest.
  const start = Date.parse('2026-03-01T09:00:00Z');
  return standin.seed(
    'org_suggestions',
    suggestions.map((row, at) => ({ source_kind: 'notes', source: '客户备注', created_at: new Date(start - at * 60_000).toISOString(), ...row })),
  );
}

const { SuggestionsReview } = await import('./SuggestionsReview');
// The page with only the review in it: the library panels have tests of their own.
const PageWithReview = () => <OrganizationPage slots={{ suggestions: (editable) => <SuggestionsReview editable={editable} /> }} />;
const renderPage = (options?: { admin?: boolean }) => renderOrganizationPage({ standin, backendClient, OrganizationPage: PageWithReview }, options);

const byId = (id: string) => document.getElementById(id);
const el = (id: string) => {
  const found = byId(id);
  if (!found) throw new Error(`no element #${id}`);
  return found as HTMLElement & { disabled?: boolean; value?: unknown };
};
const shown = (id: string) => waitFor(() => el(id));
const click = (id: string) => act(() => void fireEvent.click(el(id)));
const tick = (id: string) => act(() => void el(id).dispatchEvent(new CustomEvent('checkedChange', { detail: true, bubbles: true })));
const typeNumber = (id: string, value: number) =>
  act(() => void el(id).dispatchEvent(new CustomEvent('valueChange', { detail: value, bubbles: true })));
const warnings = (id: unknown) => ['stale', 'large', 'delete-first', 'held-by'].filter((kind) => byId(`org-suggestion-${String(id)}-${kind}`));

describe('the suggestions review', () => {
  test('a price change is flagged as a slip above threefold, as large above the alert share, else not at all', async () => {
    const [slip, large, fine, own] = reset({ materials: [steel('Q235', 10), steel('SUS304', 10), steel('6061', 10), steel('H62', 10)], suggestion_alert: null }, [
      { library: 'materials', op: 'change', key: 'Q235', item: steel('Q235', 35), before: steel('Q235', 10) },
      { library: 'materials', op: 'change', key: 'SUS304', item: steel('SUS 304', 16), before: steel('SUS304', 10) },
      { library: 'materials', op: 'change', key: '6061', item: steel('6061', 14), before: steel('6061', 10) },
      { library: 'materials', op: 'change', key: 'H62', item: steel('H62', 2.5), before: steel('H62', 10) },
    ]);
    await renderPage({ admin: true });
    await shown(`org-suggestion-${fine!.id}`);
    expect(el('org-suggestions').textContent).toContain(t('org.suggestions', { count: 4 }));
    expect(el('org-suggestions-materials').textContent).toContain(t('org.libraryCount', { library: t('org.library.materials'), count: 4 }));
    expect(el(`org-suggestion-${slip!.id}-large`).textContent).toBe(t('org.suggestionSlip'));
    expect(el(`org-suggestion-${large!.id}-large`).textContent).toBe(t('org.suggestionLarge', { percent: 50 }));
    // A quarter of the former price is a slip too: the check goes both ways.
    expect(el(`org-suggestion-${own!.id}-large`).textContent).toBe(t('org.suggestionSlip'));
    expect(warnings(fine!.id)).toEqual([]);
    // Newest first within the group.
    const rows = [...el('org-suggestions-materials').querySelectorAll('tbody tr')].map((row) => row.id);
    expect(rows).toEqual([slip, large, fine, own].map((row) => `org-suggestion-${row!.id}`));
  });

  test("the organisation's own alert share decides what is large", async () => {
    const [row] = reset({ materials: [steel('Q235', 10)], suggestion_alert: 0.2 }, [
      { library: 'materials', op: 'change', key: 'Q235', item: steel('Q235', 13), before: steel('Q235', 10) },
    ]);
    await renderPage({ admin: true });
    expect((await shown(`org-suggestion-${row!.id}-large`)).textContent).toBe(t('org.suggestionLarge', { percent: 20 }));
  });

  test('a suggestion whose before no longer matches the library is stale; a deletion is never flagged as large', async () => {
    const [stale, current, deletion] = reset({ materials: [steel('Q235', 12), steel('SUS304', 30)] }, [
      { library: 'materials', op: 'change', key: 'Q235', item: steel('Q235', 12.5), before: steel('Q235', 10) },
      { library: 'materials', op: 'change', key: 'SUS304', item: steel('SUS304', 31), before: steel('SUS304', 30) },
      { library: 'materials', op: 'delete', key: 'SUS304', item: steel('SUS304', 30), before: steel('SUS304', 30) },
    ]);
    await renderPage({ admin: true });
    expect((await shown(`org-suggestion-${stale!.id}-stale`)).textContent).toBe(t('org.suggestionStale'));
    expect(warnings(current!.id)).toEqual([]);
    expect(warnings(deletion!.id)).toEqual([]);
    // The change shows the present value next to the proposal; the deletion strikes its values through.
    expect(el(`org-suggestion-${stale!.id}`).textContent).toContain('12 →');
    expect([...el(`org-suggestion-${deletion!.id}`).querySelectorAll('s')].map((struck) => struck.textContent)).toEqual(['7.85', '30']);
  });

  test('a finish whose alias is another finish’s name is held by it; with that deletion pending, it asks for the deletion first', async () => {
    // No own finishes: the preset's 喷粉 (alias 喷塑) and 镀锌 are the library.
    const [held, waiting] = reset({}, [
      { library: 'finishes', op: 'add', key: '热镀锌', item: { name: '热镀锌', aliases: ['镀 锌'], stage: 'last' }, before: null },
      { library: 'finishes', op: 'add', key: '静电喷涂', item: { name: '静电喷涂', aliases: ['喷粉'], stage: 'last' }, before: null },
      { library: 'finishes', op: 'delete', key: '喷粉', item: { name: '喷粉', aliases: ['喷塑'], stage: 'last', outsourced: true }, before: null },
    ]);
    await renderPage({ admin: true });
    expect((await shown(`org-suggestion-${held!.id}-held-by`)).textContent).toBe(t('org.suggestionHeldBy', { name: '镀锌' }));
    expect(el(`org-suggestion-${waiting!.id}-delete-first`).textContent).toBe(t('org.suggestionDeleteFirst', { name: '喷粉' }));
    expect(byId(`org-suggestion-${waiting!.id}-held-by`)).toBeNull();
    // The stage shows its label where the string tables have one, else the stored value.
    expect(el(`org-suggestion-${held!.id}`).textContent).toContain(t('org.finishStage.last', { defaultValue: 'last' }));
  });

  test('holes conflict only within their kind', async () => {
    const [other, same] = reset({}, [
      { library: 'holes', op: 'add', key: 'pem_stud|m4', item: { kind: 'pem_stud', spec: 'M4', hole_mm: 4.2 }, before: null },
      { library: 'holes', op: 'add', key: 'tapped|m4-6h', item: { kind: 'tapped', spec: 'M4-6H', aliases: ['m 4'], hole_mm: 3.3 }, before: null },
    ]);
    await renderPage({ admin: true });
    await shown(`org-suggestion-${same!.id}-held-by`);
    expect(warnings(other!.id)).toEqual([]);
  });

  test('a corrected price is approved with its corrected entry, the rest together', async () => {
    const [corrected, plain, untouched] = reset({ materials: [steel('Q235', 10), steel('SUS304', 30), steel('6061', 20)] }, [
      { library: 'materials', op: 'change', key: 'Q235', item: steel('Q235', 35), before: steel('Q235', 10) },
      { library: 'materials', op: 'change', key: 'SUS304', item: steel('SUS304', 31), before: steel('SUS304', 30) },
      { library: 'materials', op: 'change', key: '6061', item: steel('6061', 21), before: steel('6061', 20) },
    ]);
    await renderPage({ admin: true });
    await shown(`org-suggestion-${corrected!.id}-price_per_kg`);
    expect(el('org-suggestions-approve').disabled).toBe(true);
    await typeNumber(`org-suggestion-${corrected!.id}-price_per_kg`, 11.5);
    // A correction back to the proposed number is no correction.
    await typeNumber(`org-suggestion-${plain!.id}-price_per_kg`, 31);
    await tick(`org-suggestion-${corrected!.id}-select`);
    await tick(`org-suggestion-${plain!.id}-select`);
    await waitFor(() => expect(el('org-suggestions-approve').disabled).toBe(false));
    const approveOne = standin.calls('rest', 'rpc/approve_suggestion').length;
    const approveMany = standin.calls('rest', 'rpc/approve_suggestions').length;
    await click('org-suggestions-approve');
    await waitFor(() => expect(showToast).toHaveBeenCalledWith(expect.objectContaining({ type: 'success', message: t('org.suggestionsApproved', { count: 2 }) })));

    const one = standin.calls('rest', 'rpc/approve_suggestion').slice(approveOne);
    const many = standin.calls('rest', 'rpc/approve_suggestions').slice(approveMany);
    expect(one.map((call) => call.body)).toEqual([{ p_id: corrected!.id, p_item: steel('Q235', 11.5) }]);
    expect(many.map((call) => call.body)).toEqual([{ p_ids: [plain!.id] }]);
    expect(standin.db.find('org_settings', 'id', 1)!.pricing).toEqual({ materials: [steel('Q235', 11.5), steel('SUS304', 31), steel('6061', 20)] });
    // The refetch leaves only the one not reviewed, unselected.
    await waitFor(() => expect(byId(`org-suggestion-${corrected!.id}`)).toBeNull());
    expect(el(`org-suggestion-${untouched!.id}`)).toBeTruthy();
    expect(el('org-suggestions').textContent).toContain(t('org.suggestions', { count: 1 }));
    expect(el('org-suggestions-approve').disabled).toBe(true);
  });

  test.each([
    // Added by hand before the agent's addition is approved: the admin's aliases and note stay.
    { op: 'add', before: null, item: steel('Q235', 5), stored: { ...steel('Q235', 5), aliases: ['A3', '冷板'], note: '基准价' } },
    // Changed by hand since the agent saw it: only the price the agent changed is taken.
    { op: 'change', before: steel('Q235', 4.5), item: steel('Q235', 5), stored: { ...steel('Q235', 5), aliases: ['A3', '冷板'], note: '基准价' } },
  ])('a $op approved over an entry changed since merges into it and says so', async ({ op, before, item, stored }) => {
    const [row, other] = reset({ materials: [{ ...steel('Q235', 4.8), aliases: ['A3', '冷板'], note: '基准价' }, steel('SUS304', 30)] }, [
      { library: 'materials', op, key: 'Q235', item, before },
      { library: 'materials', op: 'change', key: 'SUS304', item: steel('SUS304', 31), before: steel('SUS304', 30) },
    ]);
    await renderPage({ admin: true });
    await shown(`org-suggestion-${row!.id}-stale`);
    await click('org-suggestions-approve-all');
    await waitFor(() =>
      expect(showToast).toHaveBeenCalledWith(expect.objectContaining({ type: 'success', message: t('org.suggestionsApprovedMerged', { count: 2, merged: 1 }) })),
    );
    expect(standin.db.find('org_settings', 'id', 1)!.pricing).toEqual({ materials: [stored, steel('SUS304', 31)] });
    expect(standin.db.find('org_suggestions', 'id', other!.id)!.status).toBe('approved');
  });

  test('default terms approved over terms changed since take only the terms the agent changed', async () => {
    const terms = (payment: string, delivery: string) => ({ payment, delivery });
    reset({ terms: terms('月结 60 天', '送货上门') }, [
      { library: 'settings', op: 'change', key: 'terms', item: { name: 'terms', value: terms('月结 30 天', '工厂自提') }, before: { name: 'terms', value: terms('月结 30 天', '送货上门') } },
    ]);
    await renderPage({ admin: true });
    await shown('org-suggestions-approve-all');
    await click('org-suggestions-approve-all');
    await waitFor(() => expect(standin.db.find('org_settings', 'id', 1)!.pricing).toEqual({ terms: terms('月结 60 天', '工厂自提') }));
    expect(showToast).toHaveBeenCalledWith(expect.objectContaining({ type: 'success', message: t('org.suggestionsApprovedMerged', { count: 1, merged: 1 }) }));
  });

  test.each([
    // No list of its own: approving one material would start a list that takes the built-in one's place.
    { pricing: {}, op: 'add', warned: true },
    { pricing: {}, op: 'delete', warned: false },
    { pricing: { materials: [steel('SUS304', 30)] }, op: 'add', warned: false },
  ])('a material approved over the built-in list says it starts a list of its own ($op, $pricing)', async ({ pricing, op, warned }) => {
    const [row] = reset(pricing, [{ library: 'materials', op, key: 'Q235', item: steel('Q235', 5), before: op === 'delete' ? steel('Q235', 5) : null }]);
    await renderPage({ admin: true });
    await shown(`org-suggestion-${row!.id}`);
    expect(byId('org-suggestions-materials-builtin')?.textContent ?? null).toBe(warned ? t('org.suggestionsReplaceBuiltin') : null);
  });

  test('agent-written fields named like object internals are shown but never corrected', async () => {
    // Built from JSON, as the backend's answer is: "__proto__" is then an own field like the others.
    const item = JSON.parse('{"grade":"Q235","density":7.85,"price_per_kg":35,"constructor":2,"__proto__":3,"prototype":4}') as Record<string, unknown>;
    const [odd] = reset({ materials: [steel('Q235', 10)] }, [{ library: 'materials', op: 'change', key: 'Q235', item, before: steel('Q235', 10) }]);
    await renderPage({ admin: true });
    const id = `org-suggestion-${odd!.id}`;
    await shown(`${id}-price_per_kg`);
    for (const field of ['constructor', '__proto__', 'prototype']) expect(byId(`${id}-${field}`)).toBeNull();
    const changes = [...el(id).querySelectorAll('.rk-org-change')].slice(1);
    expect(changes.map((change) => change.textContent)).toEqual(['constructor 2', '__proto__ 3', 'prototype 4']);
    await typeNumber(`${id}-price_per_kg`, 11);
    await tick(`${id}-select`);
    await waitFor(() => expect(el('org-suggestions-approve').disabled).toBe(false));
    await click('org-suggestions-approve');
    await waitFor(() => expect(showToast).toHaveBeenCalledWith(expect.objectContaining({ type: 'success' })));
    expect(standin.calls('rest', 'rpc/approve_suggestion').at(-1)!.body).toEqual({ p_id: odd!.id, p_item: { ...item, price_per_kg: 11 } });
  });

  test('the selected deletions are approved first, then the corrected entries one by one, then the rest', async () => {
    const m4 = { kind: 'tapped', spec: 'M4', hole_mm: 3.3 };
    const [renamed, deletion, plain] = reset({ holes: [m4], materials: [steel('Q235', 10), steel('SUS304', 30)] }, [
      { library: 'holes', op: 'add', key: 'tapped|m4-6h', item: { kind: 'tapped', spec: 'M4-6H', aliases: ['M4'], hole_mm: 3.4 }, before: null },
      { library: 'holes', op: 'delete', key: 'tapped|m4', item: m4, before: m4 },
      { library: 'materials', op: 'change', key: 'Q235', item: steel('Q235', 11), before: steel('Q235', 10) },
      { library: 'materials', op: 'delete', key: 'SUS304', item: steel('SUS304', 30), before: steel('SUS304', 30) },
    ]);
    await renderPage({ admin: true });
    await shown(`org-suggestion-${renamed!.id}-delete-first`);
    await typeNumber(`org-suggestion-${renamed!.id}-hole_mm`, 3.3);
    for (const row of [renamed, deletion, plain]) await tick(`org-suggestion-${row!.id}-select`);
    await waitFor(() => expect(el('org-suggestions-approve').disabled).toBe(false));
    const before = standin.calls('rest', /^rpc\/approve_suggestions?$/).length;
    await click('org-suggestions-approve');
    await waitFor(() => expect(showToast).toHaveBeenCalledWith(expect.objectContaining({ type: 'success', message: t('org.suggestionsApproved', { count: 3 }) })));

    expect(standin.calls('rest', /^rpc\/approve_suggestions?$/).slice(before).map((call) => [call.path, call.body])).toEqual([
      ['rpc/approve_suggestions', { p_ids: [deletion!.id] }],
      ['rpc/approve_suggestion', { p_id: renamed!.id, p_item: { kind: 'tapped', spec: 'M4-6H', aliases: ['M4'], hole_mm: 3.3 } }],
      ['rpc/approve_suggestions', { p_ids: [plain!.id] }],
    ]);
  });

  test('a settings percentage is shown and corrected as a percentage', async () => {
    const [rate] = reset({ vat_rate: 0.13 }, [
      { library: 'settings', op: 'change', key: 'vat_rate', item: { name: 'vat_rate', value: 0.09 }, before: { name: 'vat_rate', value: 0.13 } },
    ]);
    await renderPage({ admin: true });
    await shown(`org-suggestion-${rate!.id}-value`);
    expect(el(`org-suggestion-${rate!.id}`).textContent).toContain('13 % →');
    expect(el(`org-suggestion-${rate!.id}-value`).value).toBe(9);
    await typeNumber(`org-suggestion-${rate!.id}-value`, 6);
    await click('org-suggestions-approve-all');
    await waitFor(() => expect(standin.db.find('org_settings', 'id', 1)!.pricing).toEqual({ vat_rate: 0.06 }));
  });

  test('rejecting marks the selected suggestions rejected; a failed approval shows its error and clears the selection', async () => {
    const [first, second] = reset({ materials: [steel('Q235', 10)] }, [
      { library: 'materials', op: 'add', key: 'Q345', item: steel('Q345', 12), before: null },
      { library: 'materials', op: 'change', key: 'Q235', item: steel('Q235', 11), before: steel('Q235', 10) },
    ]);
    await renderPage({ admin: true });
    await shown(`org-suggestion-${first!.id}-select`);
    await tick(`org-suggestion-${first!.id}-select`);
    await click('org-suggestions-reject');
    await waitFor(() => expect(showToast).toHaveBeenCalledWith(expect.objectContaining({ type: 'success', message: t('org.suggestionsRejected', { count: 1 }) })));
    expect(standin.db.find('org_suggestions', 'id', first!.id)!.status).toBe('rejected');
    await waitFor(() => expect(byId(`org-suggestion-${first!.id}`)).toBeNull());

    standin.faults.failOn({ path: 'rpc/approve_suggestions' }, { status: 500, body: { code: 'XX000', message: 'backend down' } });
    await tick(`org-suggestion-${second!.id}-select`);
    await waitFor(() => expect(el('org-suggestions-approve').disabled).toBe(false));
    await click('org-suggestions-approve');
    await waitFor(() => expect(showToast).toHaveBeenCalledWith(expect.objectContaining({ type: 'error', title: t('common.error') })));
    expect(standin.db.find('org_suggestions', 'id', second!.id)!.status).toBe('pending');
    await waitFor(() => expect(el('org-suggestions-approve').disabled).toBe(true));
  });

  test('a member sees the list and its warnings, without select boxes, correction fields or actions', async () => {
    const [slip] = reset({ materials: [steel('Q235', 10)] }, [
      { library: 'materials', op: 'change', key: 'Q235', item: steel('Q235', 35), before: steel('Q235', 10), note: '  新报价单 ', job_id: '00000000-0000-4000-8000-000000000001' },
    ]);
    const router = await renderPage();
    expect((await shown(`org-suggestion-${slip!.id}-large`)).textContent).toBe(t('org.suggestionSlip'));
    expect(el('org-suggestions').textContent).toContain(t('org.suggestionsHelpMember'));
    expect(el(`org-suggestion-${slip!.id}-note`).textContent).toBe(`${t('org.suggestionNote')} 新报价单`);
    for (const id of ['org-suggestions-reject', 'org-suggestions-approve', 'org-suggestions-approve-all', `org-suggestion-${slip!.id}-select`, `org-suggestion-${slip!.id}-price_per_kg`])
      expect(byId(id)).toBeNull();
    expect(el(`org-suggestion-${slip!.id}`).querySelector('strong:last-child')?.textContent).toBe('35');
    await click(`org-suggestion-${slip!.id}-job`);
    expect(router.state.location.pathname).toBe('/jobs/00000000-0000-4000-8000-000000000001');
  });

  test('without pending suggestions, or with none of a known library, the panel stays hidden', async () => {
    reset({}, [
      { library: 'materials', op: 'add', key: 'Q345', item: steel('Q345', 12), before: null, status: 'rejected' },
      { library: 'fixtures', op: 'add', key: 'x', item: { name: 'x' }, before: null },
    ]);
    await renderPage({ admin: true });
    await shown('org-company');
    await act(() => new Promise((resolve) => setTimeout(resolve, 200)));
    expect(byId('org-suggestions')).toBeNull();
  });

  test('suggestions that cannot be read show the failure with a retry, not an empty review; the retry lists them', async () => {
    const [row] = reset({ materials: [steel('Q235', 10)] }, [{ library: 'materials', op: 'change', key: 'Q235', item: steel('Q235', 12), before: steel('Q235', 10) }]);
    standin.faults.failOn({ area: 'rest', method: 'GET', path: 'org_suggestions' }, { status: 503, body: { message: 'upstream unavailable' } });
    await renderPage({ admin: true });
    expect((await shown('org-suggestions-failed')).textContent).toContain('upstream unavailable');
    click('org-suggestions-failed-retry');
    await shown(`org-suggestion-${row!.id}`);
    expect(byId('org-suggestions-failed')).toBeNull();
  });
});
