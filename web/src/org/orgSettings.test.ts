// The organisation settings service against the stand-in: the reads, the compare-and-set pricing
// write between two administrators, the company write, and the review of suggestions.
import { focusManager, QueryClient } from '@tanstack/react-query';
import { createStore } from 'jotai';
import { queryClientAtom } from 'jotai-tanstack-query';
import { afterAll, beforeEach, describe, expect, test, vi } from 'vitest';
import { signedIn } from '../../standin/testing';
import { queryKeys } from '../data/queryKeys';
import { PAGE_SIZE } from '../jobs/paging';
import type { AuthSession, OrgSettings } from '../data/records';
import { sessionAtom } from '../state/session';
import { isPricingConflict, orgSettingsAtom, pricingPresetAtom, SettingsAnswerError, setCompany, setPricing } from '../quote/orgSettings';
import { reviewSuggestions, suggestionsAtom } from './suggestions';
import { standinBackend } from '../../tests/standinBackend';

vi.mock('../data/backendClient', async () => (await import('../../tests/standinBackend')).standinBackendModule());
const { backendClient, standin } = await standinBackend();
afterAll(() => standin.close());

const admin = standin.createUser({ email: 'org-admin@example.test', password: 'org-admin-password', admin: true });
const member = standin.createUser({ email: 'org-member@example.test', password: 'org-member-password' });

async function signInAs(user: { email: string }, password: string): Promise<AuthSession> {
  const { data, error } = await backendClient.auth.signInWithPassword({ email: user.email, password });
  if (error) throw error;
  return data.session as unknown as AuthSession;
}

function storeWith(session: AuthSession) {
  const client = new QueryClient({ defaultOptions: { queries: { retry: false } } });
  const store = createStore();
  store.set(queryClientAtom, client);
  store.set(sessionAtom, session);
  return { store, client };
}

function resetSettings(pricing?: Record<string, unknown>) {
  for (const row of [...standin.db.rows('org_settings')]) standin.db.delete('org_settings', row);
  if (pricing) standin.seed('org_settings', { id: 1, company: { name: 'Acme' }, pricing });
}

const storedPricing = () => standin.db.find('org_settings', 'id', 1)?.pricing as Record<string, unknown>;
const steel = { grade: 'Q235', density: 7.85, price_per_kg: 5 };

beforeEach(() => standin.faults.clear());

describe('reading the settings and the preset', () => {
  test("another administrator's change is read again when the window comes back into focus, however fresh the settings are", async () => {
    resetSettings({ vat_rate: 0.13 });
    const { store, client } = storeWith(await signInAs(member, 'org-member-password'));
    // The program's cache keeps reads fresh for 30 s.
    client.setDefaultOptions({ queries: { retry: false, staleTime: 30_000 } });
    client.mount();
    const stop = store.sub(orgSettingsAtom, () => {});
    try {
      await vi.waitFor(() => expect(store.get(orgSettingsAtom).data?.pricing).toEqual({ vat_rate: 0.13 }));
      standin.db.update('org_settings', standin.db.find('org_settings', 'id', 1)!, { pricing: { vat_rate: 0.09 } });
      focusManager.setFocused(false);
      focusManager.setFocused(true);
      await vi.waitFor(() => expect(store.get(orgSettingsAtom).data?.pricing).toEqual({ vat_rate: 0.09 }));
    } finally {
      stop();
      client.unmount();
      focusManager.setFocused(undefined);
    }
  });

  test('no settings row reads as null; a row reads as its four columns', async () => {
    const { store } = storeWith(await signInAs(member, 'org-member-password'));
    resetSettings();
    const stop = store.sub(orgSettingsAtom, () => {});
    await vi.waitFor(() => expect(store.get(orgSettingsAtom).isSuccess).toBe(true));
    expect(store.get(orgSettingsAtom).data).toBeNull();
    stop();

    resetSettings({ vat_rate: 0.13 });
    const again = storeWith(await signInAs(member, 'org-member-password'));
    again.store.sub(orgSettingsAtom, () => {});
    await vi.waitFor(() => expect(again.store.get(orgSettingsAtom).data?.pricing).toEqual({ vat_rate: 0.13 }));
    expect(Object.keys(again.store.get(orgSettingsAtom).data!).sort()).toEqual(['company', 'pricing', 'updated_at', 'updated_by']);
  });

  test.each([
    ['the preset', undefined, (data: unknown) => expect(Object.keys(data as object).sort()).toEqual(['bends', 'finishes', 'holes', 'sheets'])],
    ['a missing procedure', { status: 404, body: { code: 'PGRST202', message: 'no function' } }, (data: unknown) => expect(data).toEqual({})],
  ])('pricingPresetAtom reads %s', async (_name, failure, check) => {
    if (failure) standin.faults.failOn({ path: 'rpc/pricing_preset' }, failure);
    const { store } = storeWith(await signInAs(member, 'org-member-password'));
    store.sub(pricingPresetAtom, () => {});
    await vi.waitFor(() => expect(store.get(pricingPresetAtom).isSuccess).toBe(true));
    check(store.get(pricingPresetAtom).data);
  });

  test('any other preset error reaches the query', async () => {
    standin.faults.failOn({ path: 'rpc/pricing_preset' }, { status: 500, body: { code: 'XX000', message: 'boom' } });
    const { store } = storeWith(await signInAs(member, 'org-member-password'));
    store.sub(pricingPresetAtom, () => {});
    await vi.waitFor(() => expect(store.get(pricingPresetAtom).isError).toBe(true));
  });
});

describe('the compare-and-set pricing write', () => {
  test('two administrators changing different libraries both succeed; both changing materials, the second is refused and refetches', async () => {
    resetSettings({ materials: [steel], vat_rate: 0.13 });
    const { store, client } = storeWith(await signInAs(admin, 'org-admin-password'));
    store.sub(orgSettingsAtom, () => {});
    await vi.waitFor(() => expect(store.get(orgSettingsAtom).data?.pricing).toBeTruthy());
    const other = await signedIn(standin, { admin: true });

    // The other administrator changes the rates meanwhile; the materials write still goes through.
    const rates = await other.client.rpc('org_set_pricing', { p_patch: { vat_rate: 0.09 }, p_base: { vat_rate: 0.13 } });
    expect(rates.error).toBeNull();
    const mine = [{ ...steel, price_per_kg: 6 }];
    const row = await setPricing(client, { patch: { materials: mine }, base: { materials: [steel] } });
    expect(row.pricing).toEqual({ materials: mine, vat_rate: 0.09 });
    expect(client.getQueryData<OrgSettings>(queryKeys.orgSettings)?.pricing).toEqual(row.pricing);

    // Now the other one changes the materials too, based on what it read: refused, nothing changed.
    const theirs = await other.client.rpc('org_set_pricing', { p_patch: { materials: [] }, p_base: { materials: [steel] } });
    expect(theirs.error?.code).toBe('PT409');
    expect(storedPricing().materials).toEqual(mine);

    // And the other way round: my stale write is refused, and the cache fetches the winner's values.
    await other.client.rpc('org_set_pricing', { p_patch: { materials: [steel] }, p_base: { materials: mine } });
    const failed = await setPricing(client, { patch: { materials: [] }, base: { materials: mine } }).catch((error: unknown) => error);
    expect(isPricingConflict(failed)).toBe(true);
    await vi.waitFor(() => expect(store.get(orgSettingsAtom).data?.pricing?.materials).toEqual([steel]));
  });

  test('a key absent from the library is based on null, a null in the patch drops the key, keys outside the patch stay', async () => {
    resetSettings({ vat_rate: 0.13, gross_margin: 0.2 });
    const { client } = storeWith(await signInAs(admin, 'org-admin-password'));
    await setPricing(client, { patch: { bends: [], vat_rate: null }, base: { bends: null, vat_rate: 0.13 } });
    expect(storedPricing()).toEqual({ gross_margin: 0.2, bends: [] });
    const refused = await setPricing(client, { patch: { bends: [] }, base: { bends: null } }).catch((error: unknown) => error);
    expect(isPricingConflict(refused)).toBe(true);
    const call = standin.calls('rest', 'rpc/org_set_pricing').at(-1)!;
    expect(call.body).toEqual({ p_patch: { bends: [] }, p_base: { bends: null } });
  });

  test('members may change neither the pricing nor the company', async () => {
    resetSettings({ vat_rate: 0.13 });
    const { client } = storeWith(await signInAs(member, 'org-member-password'));
    for (const write of [() => setPricing(client, { patch: { vat_rate: 0 }, base: { vat_rate: 0.13 } }), () => setCompany(client, { company: { name: 'Mine' }, base: { name: 'Acme' } })]) {
      const error = await write().catch((failure: unknown) => failure);
      expect(error).toMatchObject({ code: '42501' });
    }
    expect(storedPricing()).toEqual({ vat_rate: 0.13 });
    expect(standin.db.find('org_settings', 'id', 1)?.company).toEqual({ name: 'Acme' });
  });
});

test('setCompany stores the profile based on the one it read, keeps the pricing, and caches the answered row', async () => {
  resetSettings({ vat_rate: 0.13 });
  const { client } = storeWith(await signInAs(admin, 'org-admin-password'));
  const row = await setCompany(client, { company: { name: 'Vorn', phone: '123' }, base: { name: 'Acme' } });
  expect(row).toMatchObject({ company: { name: 'Vorn', phone: '123' }, pricing: { vat_rate: 0.13 }, updated_by: admin.id });
  expect(client.getQueryData(queryKeys.orgSettings)).toEqual(row);
  // The procedure takes the profile alone, as the backend defines it.
  expect(standin.calls('rest', 'rpc/org_set_company').at(-1)!.body).toEqual({ p_company: { name: 'Vorn', phone: '123' } });
  // Based on a profile that is no longer stored, the write is refused and changes nothing.
  const stale = await setCompany(client, { company: { name: 'Mine' }, base: { name: 'Acme' } }).catch((error: unknown) => error);
  expect(isPricingConflict(stale)).toBe(true);
  expect(standin.db.find('org_settings', 'id', 1)?.company).toEqual({ name: 'Vorn', phone: '123' });
  const refused = await setCompany(client, { company: { name: 42 } } as never).catch((error: unknown) => error);
  expect(refused).toMatchObject({ code: '22023' });
});

describe('the answer of a settings write', () => {
  const writes = [
    ['org_set_pricing', (client: QueryClient) => setPricing(client, { patch: { vat_rate: 0.09 }, base: { vat_rate: 0.13 } })],
    ['org_set_company', (client: QueryClient) => setCompany(client, { company: { name: 'Vorn' } })],
  ] as const;
  const row = { company: { name: 'Vorn' }, pricing: { vat_rate: 0.09 }, updated_at: '2030-01-01T00:00:00Z', updated_by: null };

  test.each(writes)('%s may answer the row alone or as a list of one', async (procedure, write) => {
    for (const body of [row, [row]]) {
      resetSettings({ vat_rate: 0.13 });
      const { client } = storeWith(await signInAs(admin, 'org-admin-password'));
      standin.faults.failOn({ path: `rpc/${procedure}` }, { status: 200, body });
      expect(await write(client)).toEqual(row);
      expect(client.getQueryData(queryKeys.orgSettings)).toEqual(row);
    }
  });

  const answers = [
    ['an empty list', []],
    ['two rows', [row, row]],
    ['nothing', null],
    ['a text', 'done'],
  ] as const;
  test.each(writes.flatMap(([procedure, write]) => answers.map(([name, body]) => [procedure, name, write, body] as const)))(
    '%s answering %s fails, and the settings are read again',
    async (procedure, _name, write, body) => {
      resetSettings({ vat_rate: 0.13 });
      const { store, client } = storeWith(await signInAs(admin, 'org-admin-password'));
      store.sub(orgSettingsAtom, () => {});
      await vi.waitFor(() => expect(store.get(orgSettingsAtom).isSuccess).toBe(true));
      const reads = standin.calls('rest', 'org_settings').length;
      standin.faults.failOn({ path: `rpc/${procedure}` }, { status: 200, body });
      await expect(write(client)).rejects.toThrow(new SettingsAnswerError(procedure));
      expect(client.getQueryData<OrgSettings>(queryKeys.orgSettings)?.pricing).toEqual({ vat_rate: 0.13 });
      await vi.waitFor(() => expect(standin.calls('rest', 'org_settings').length).toBeGreaterThan(reads));
    },
  );
});

describe('suggestions', () => {
  const suggestion = (library: string, key: string, item: unknown, op = 'change') => ({ library, op, key, item, source_kind: 'import', source: 'list' });

  test('only pending suggestions of known libraries are listed, newest first; a missing table lists none', async () => {
    for (const row of [...standin.db.rows('org_suggestions')]) standin.db.delete('org_suggestions', row);
    standin.seed('org_suggestions', [
      { ...suggestion('materials', 'Q235', steel), created_at: '2026-01-01T00:00:00Z' },
      { ...suggestion('tooling', 'X', {}), created_at: '2026-01-03T00:00:00Z' },
      { ...suggestion('bends', 'A|1.00', {}), created_at: '2026-01-02T00:00:00Z' },
      { ...suggestion('holes', 'tapped|m4', {}), status: 'rejected' },
    ]);
    const { store } = storeWith(await signInAs(member, 'org-member-password'));
    store.sub(suggestionsAtom, () => {});
    await vi.waitFor(() => expect(store.get(suggestionsAtom).data?.map((row) => row.library)).toEqual(['bends', 'materials']));

    standin.faults.failOn({ path: 'org_suggestions' }, { status: 404, body: { code: 'PGRST205', message: 'no table' } });
    const again = storeWith(await signInAs(member, 'org-member-password'));
    again.store.sub(suggestionsAtom, () => {});
    await vi.waitFor(() => expect(again.store.get(suggestionsAtom).data).toEqual([]));
  });

  test('more pending suggestions than one page are all listed once, newest first and by id where the times tie', async () => {
    for (const row of [...standin.db.rows('org_suggestions')]) standin.db.delete('org_suggestions', row);
    // Three times shared by many rows each: the page boundaries fall inside runs of equal times.
    const times = ['2026-01-01T00:00:00Z', '2026-01-03T00:00:00Z', '2026-01-02T00:00:00Z'];
    const seeded = standin.seed(
      'org_suggestions',
      Array.from({ length: 2 * PAGE_SIZE + 5 }, (_, n) => ({ ...suggestion('materials', `M${n}`, steel), created_at: times[n % times.length] })),
    );
    const expected = [...seeded]
      .sort((a, b) => Date.parse(String(b.created_at)) - Date.parse(String(a.created_at)) || (String(a.id) < String(b.id) ? -1 : 1))
      .map((row) => row.id);
    const { store } = storeWith(await signInAs(member, 'org-member-password'));
    store.sub(suggestionsAtom, () => {});
    await vi.waitFor(() => expect(store.get(suggestionsAtom).isSuccess).toBe(true));
    expect(store.get(suggestionsAtom).data!.map((row) => row.id)).toEqual(expected);
    expect(standin.misuses).toEqual([]);
  });

  test('corrected suggestions are approved one by one with their item, the rest together; the caches refetch', async () => {
    resetSettings({ materials: [steel] });
    for (const row of [...standin.db.rows('org_suggestions')]) standin.db.delete('org_suggestions', row);
    const [price, rate] = standin.seed('org_suggestions', [
      suggestion('materials', 'Q235', { ...steel, price_per_kg: 50 }),
      suggestion('settings', 'vat_rate', { name: 'vat_rate', value: 0.09 }),
    ]);
    const { client } = storeWith(await signInAs(admin, 'org-admin-password'));
    const invalidate = vi.spyOn(client, 'invalidateQueries');
    const corrected = { ...steel, price_per_kg: 5.5 };
    await reviewSuggestions(client, { ids: [price!.id as string, rate!.id as string], approve: true, corrected: new Map([[price!.id as string, corrected]]) });

    expect(standin.calls('rest', 'rpc/approve_suggestion').at(-1)!.body).toEqual({ p_id: price!.id, p_item: corrected });
    expect(standin.calls('rest', 'rpc/approve_suggestions').at(-1)!.body).toEqual({ p_ids: [rate!.id] });
    expect(storedPricing()).toEqual({ materials: [corrected], vat_rate: 0.09 });
    expect(invalidate.mock.calls.map(([filters]) => filters?.queryKey)).toEqual([queryKeys.suggestions, queryKeys.orgSettings]);
  });

  test('the first failing call ends the review, what went before stays approved, and the caches still refetch', async () => {
    resetSettings({ materials: [steel] });
    for (const row of [...standin.db.rows('org_suggestions')]) standin.db.delete('org_suggestions', row);
    const [first, second, third] = standin.seed('org_suggestions', [
      suggestion('materials', 'Q235', { ...steel, price_per_kg: 7 }),
      suggestion('materials', 'Q345', { grade: 'Q345', density: 7.85, price_per_kg: 8 }, 'add'),
      suggestion('settings', 'vat_rate', { name: 'vat_rate', value: 0.09 }),
    ]);
    standin.faults.failOn({ path: 'rpc/approve_suggestion' }, { status: 400, body: { code: '22023', message: 'bad item' } }, 2);
    const { client } = storeWith(await signInAs(admin, 'org-admin-password'));
    const invalidate = vi.spyOn(client, 'invalidateQueries');
    const together = standin.calls('rest', 'rpc/approve_suggestions').length;
    const ids = [first, second, third].map((row) => row!.id as string);
    const error = await reviewSuggestions(client, {
      ids,
      approve: true,
      corrected: new Map([
        [ids[0]!, { ...steel, price_per_kg: 6 }],
        [ids[1]!, { grade: 'Q345', density: 7.85, price_per_kg: 9 }],
      ]),
    }).catch((failure: unknown) => failure);
    expect(error).toMatchObject({ code: '22023' });
    expect(standin.db.rows('org_suggestions').map((row) => row.status)).toEqual(['approved', 'pending', 'pending']);
    expect(standin.calls('rest', 'rpc/approve_suggestions')).toHaveLength(together);
    expect(invalidate).toHaveBeenCalledTimes(2);
  });

  test('rejecting marks the suggestions reviewed and leaves the library alone; members may not review', async () => {
    resetSettings({ materials: [steel] });
    const [row] = standin.seed('org_suggestions', [suggestion('materials', 'Q235', { ...steel, price_per_kg: 70 })]);
    const asMember = storeWith(await signInAs(member, 'org-member-password'));
    await expect(reviewSuggestions(asMember.client, { ids: [row!.id as string], approve: false })).rejects.toMatchObject({ code: '42501' });
    const { client } = storeWith(await signInAs(admin, 'org-admin-password'));
    await reviewSuggestions(client, { ids: [row!.id as string], approve: false });
    expect(standin.db.find('org_suggestions', 'id', row!.id)?.status).toBe('rejected');
    expect(storedPricing()).toEqual({ materials: [steel] });
  });
});
