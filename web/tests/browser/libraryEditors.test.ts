// The organisation's pricing library in chromium: an administrator changes a material's price
// and the labour rate on the organisation page of the built application, saves each panel, and
// the engine's module, in the page under the host's policy, prices a quotation with the
// organisation's stored pricing at the new values.
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import type { Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, test } from 'vitest';
import type { Doc, PreviewResult } from '../../src/quote/records';
import { buildEnginePage } from './enginePage';
import { serveDist } from './serveDist';
import { STRINGS_EN } from '../../src/i18n/strings/en';
import { STRINGS_ZH_CN } from '../../src/i18n/strings/zh-CN';
import { appWithStandin, fillKitInput, signIn } from './standinRoute';

const cabinet = JSON.parse(readFileSync(join(import.meta.dirname, '../../../quote/tests/fixtures/cabinet.json'), 'utf8')) as Doc;
const { supplier, ...libraryPricing } = cabinet.pricing as Record<string, unknown>;

const app = appWithStandin((standin) => {
  standin.createUser({ email: 'root@example.test', password: 'root-password', admin: true, displayName: 'Root' });
  for (const row of [...standin.db.rows('org_settings')]) standin.db.delete('org_settings', row);
  standin.seed('org_settings', { id: 1, company: supplier, pricing: libraryPricing, updated_at: '2026-03-01T08:00:00Z' });
});

let enginePage: Awaited<ReturnType<typeof buildEnginePage>>;
let engineSite: Awaited<ReturnType<typeof serveDist>>;
beforeAll(async () => {
  enginePage = await buildEnginePage();
  engineSite = await serveDist(enginePage.dir);
}, 120_000);
afterAll(async () => {
  await engineSite?.close();
  enginePage?.remove();
});

/** Prices the cabinet's draft with the given pricing in the engine page. */
async function price(page: Page, pricing: unknown): Promise<PreviewResult> {
  return page.evaluate(async ({ draft, pricing }) => {
    const binding = window.corvaneEngine;
    const engine = await binding.loadQuoteEngine();
    return binding.previewQuotation(engine, { draft, pricing } as Doc, 'QT-2026-0001', '2026-03-02', 'zh-CN', false);
  }, { draft: cabinet.draft, pricing });
}

const storedPricing = () => app.standin.db.find('org_settings', 'id', 1)!.pricing as Record<string, unknown>;

/** Signed in as the administrator on the organisation page, its materials shown; in Chinese, the default, unless told. */
async function organisationPage(language = 'zh-CN') {
  const context = await app.context();
  const page = await context.newPage();
  const errors: string[] = [];
  page.on('pageerror', (error) => errors.push(error.message));
  await page.goto(app.url);
  if (language !== 'zh-CN') {
    await page.evaluate((chosen) => localStorage.setItem('corvane-locale', chosen), language);
    await page.reload();
  }
  await signIn(page, 'root@example.test', 'root-password');
  await page.evaluate(() => (location.hash = '#/organization'));
  await page.locator('#org-materials-table').waitFor();
  return { context, page, errors };
}

const inputValue = (page: Page, id: string) => page.locator(`#${id} input`).inputValue();

describe('library editors in chromium', () => {
  test('what is typed during a save is kept, an emptied validity saves, and unsaved panels hold the page', async () => {
    app.standin.db.update('org_settings', app.standin.db.find('org_settings', 'id', 1)!, { pricing: libraryPricing });
    const { context, page, errors } = await organisationPage();
    const original = (libraryPricing.materials as { price_per_kg: number }[])[1]!.price_per_kg;

    // A save held by the backend while the user types on: what was typed then stays, unsaved.
    let answer: (() => void) | null = null;
    app.standin.faults.before({ path: 'rpc/org_set_pricing' }, () => new Promise<void>((resolve) => (answer = resolve)));
    await fillKitInput(page, 'org-materials-0-price_per_kg', '26');
    await page.locator('#org-materials-0-price_per_kg input').press('Tab');
    await page.locator('#org-materials-save:not([disabled])').click();
    await expect.poll(() => answer !== null).toBe(true);
    await fillKitInput(page, 'org-materials-1-price_per_kg', '99');
    await page.locator('#org-materials-1-price_per_kg input').press('Tab');
    answer!();
    await expect.poll(() => (storedPricing().materials as { price_per_kg: number }[])[0]!.price_per_kg).toBe(26);
    expect((storedPricing().materials as { price_per_kg: number }[])[1]!.price_per_kg).toBe(original);
    await page.locator('#org-materials-save:not([disabled])').waitFor();
    expect(await inputValue(page, 'org-materials-1-price_per_kg')).toBe('99');
    await page.locator('#org-materials-discard').click();
    await expect.poll(() => inputValue(page, 'org-materials-1-price_per_kg')).toBe(String(original));

    // An emptied validity has no own value: it shows the engine's 30 days and can be saved.
    await fillKitInput(page, 'org-validity_days', '');
    await page.locator('#org-validity_days input').press('Tab');
    await expect.poll(() => page.locator('#org-validity_days input').getAttribute('placeholder')).toBe('30');
    await page.locator('#org-rates-save:not([disabled])').click();
    await expect.poll(() => 'validity_days' in storedPricing()).toBe(false);

    // A panel with edits holds the page: leaving asks first, and Back keeps what was typed.
    await fillKitInput(page, 'org-gross_margin', '31');
    await page.locator('#org-gross_margin input').press('Tab');
    await page.locator('#menu-jobs').click();
    // The page is in its default language, Chinese.
    await page.locator('ix-modal').getByText('放弃本页还没有保存的修改？').waitFor();
    await page.locator('ix-modal ix-button', { hasText: '返回' }).click();
    await expect.poll(() => page.evaluate(() => location.hash)).toBe('#/organization');
    expect(await inputValue(page, 'org-gross_margin')).toBe('31');
    expect(errors).toEqual([]);
    await context.close();
    app.standin.db.update('org_settings', app.standin.db.find('org_settings', 'id', 1)!, { pricing: libraryPricing });
  });

  test('a material and a rate saved on the organisation page price the next quotation', async () => {
    const { context, page, errors } = await organisationPage();

    // SUS304 is the first material; its price and the labour rate are typed as a user types them.
    await fillKitInput(page, 'org-materials-0-price_per_kg', '25');
    await page.locator('#org-materials-0-price_per_kg input').press('Tab');
    await page.locator('#org-materials-save:not([disabled])').click();
    await expect.poll(() => (storedPricing().materials as { price_per_kg: number }[])[0]!.price_per_kg).toBe(25);
    await fillKitInput(page, 'org-labor_rate', '80');
    await page.locator('#org-labor_rate input').press('Tab');
    await page.locator('#org-rates-save:not([disabled])').click();
    await expect.poll(() => storedPricing().labor_rate).toBe(80);
    // Each panel wrote its own key only.
    expect(storedPricing()).toEqual({ ...libraryPricing, labor_rate: 80, materials: [{ ...(libraryPricing.materials as object[])[0], price_per_kg: 25 }, (libraryPricing.materials as object[])[1]] });

    // After a reload the page reads the saved values back.
    await page.reload();
    await page.locator('#org-materials-table').waitFor();
    await expect.poll(() => page.locator('#org-materials-0-price_per_kg input').inputValue()).toBe('25');
    expect(await page.locator('#org-materials-save').evaluate((button) => (button as HTMLButtonElement).disabled)).toBe(true);

    const engine = await context.newPage();
    engine.on('pageerror', (error) => errors.push(error.message));
    await engine.goto(engineSite.url);
    await engine.waitForFunction(() => 'corvaneEngine' in window);
    const before = await price(engine, { ...libraryPricing, supplier });
    const after = await price(engine, { ...storedPricing(), supplier });
    // The fixture's second item is wrong on purpose, whatever the pricing.
    expect(after.errors).toEqual(before.errors);
    const [was, now] = [before.quote!, after.quote!];
    type Line = { parts: { material: string; price_per_kg: number }[]; processes: { name: string; rate: number }[]; price_excl_tax: number };
    const [oldLine, line] = [was.lines[0], now.lines[0]] as unknown as [Line, Line];
    // Parts of the grade that carry no price of their own take the library's new price.
    expect(line.parts.filter((part) => part.material === 'SUS304').map((part) => part.price_per_kg)).toEqual([25, 25]);
    expect(line.processes.find((process) => process.name === '焊接')?.rate).toBe(80);
    expect(now.rates.labor_rate).toBe(80);
    expect(line.price_excl_tax).toBeGreaterThan(oldLine.price_excl_tax);
    expect(errors).toEqual([]);
    await context.close();
  });

  // The roads of a save that writes only what was typed, walked in each language.
  test.each([
    ['zh-CN', STRINGS_ZH_CN],
    ['en', STRINGS_EN],
  ] as const)("in %s: a colleague's value beside the one typed stays, a suggestion merges into the entry changed since, and the first own material list says it takes the built-in list's place", async (language, strings) => {
    const db = app.standin.db;
    const write = (pricing: Record<string, unknown>) => db.update('org_settings', db.find('org_settings', 'id', 1)!, { pricing });
    write(libraryPricing);
    const { context, page, errors } = await organisationPage(language);
    const materials = () => storedPricing().materials as Record<string, unknown>[];

    // Stored labour 60 and VAT 13 %; a colleague sets VAT to 6 % unseen while labour is typed.
    write({ ...storedPricing(), vat_rate: 0.06 });
    await fillKitInput(page, 'org-labor_rate', '70');
    await page.locator('#org-labor_rate input').press('Tab');
    await page.locator('#org-rates-save:not([disabled])').click();
    await expect.poll(() => storedPricing().labor_rate).toBe(70);
    expect(storedPricing().vat_rate).toBe(0.06);
    await expect.poll(() => inputValue(page, 'org-vat_rate')).toBe('6');
    await fillKitInput(page, 'org-labor_rate', '71');
    await page.locator('#org-labor_rate input').press('Tab');
    await page.locator('#org-rates-save:not([disabled])').click();
    await expect.poll(() => storedPricing().labor_rate).toBe(71);
    expect(storedPricing().vat_rate).toBe(0.06);

    // A price typed while a colleague gives the same material a note: saved anyway, the note stays.
    await fillKitInput(page, 'org-materials-1-price_per_kg', '6.5');
    await page.locator('#org-materials-1-price_per_kg input').press('Tab');
    write({ ...storedPricing(), materials: [materials()[0], { ...materials()[1], note: '新价' }] });
    await page.locator('#org-materials-save:not([disabled])').click();
    await page.locator('#org-materials-save-anyway:not([disabled])').click();
    await expect.poll(() => materials()[1]!.price_per_kg).toBe(6.5);
    expect(materials()[1]!.note).toBe('新价');
    await expect.poll(() => inputValue(page, 'org-materials-1-note')).toBe('新价');

    // An agent's "add Q235" made before the administrator added Q235 by hand: approved, it merges.
    write({ ...storedPricing(), materials: [...materials(), { grade: 'Q235', aliases: ['A3', '冷板'], density: 7.85, price_per_kg: 4.8, note: '基准价' }] });
    const [suggestion] = app.standin.seed('org_suggestions', { library: 'materials', op: 'add', key: 'Q235', item: { grade: 'Q235', density: 7.85, price_per_kg: 5 }, before: null, source_kind: 'import', source: 'Q235 5.00' });
    await page.reload();
    await page.locator(`#org-suggestion-${suggestion!.id}-stale`).getByText(strings.org.suggestionStale).waitFor();
    await page.locator('#org-suggestions-approve-all').click();
    await page.getByText(strings.org.suggestionsApprovedMerged.replace('{{count}}', '1').replace('{{merged}}', '1')).waitFor();
    await expect.poll(() => materials().find((row) => row.grade === 'Q235')).toEqual({ grade: 'Q235', aliases: ['A3', '冷板'], density: 7.85, price_per_kg: 5, note: '基准价' });

    // No materials of its own: the engine's built-in list is what pricing uses, and it shows.
    const { materials: _, ...withoutMaterials } = storedPricing();
    write(withoutMaterials);
    await page.reload();
    await page.locator('#org-materials-builtin-table').waitFor();
    await page.locator('#org-materials-builtin').getByText(strings.org.materialsBuiltin).waitFor();
    expect(await page.locator('#org-materials-builtin-table tbody tr').count()).toBe(11);
    await page.locator('#org-material-add').click();
    await page.locator('#org-materials-builtin').getByText(strings.org.materialsReplaceBuiltin).waitFor();
    await page.locator('#org-materials-from-builtin').click();
    await fillKitInput(page, 'org-materials-11-grade', 'Q345');
    await page.locator('#org-materials-11-grade input').press('Tab');
    await page.locator('#org-materials-save:not([disabled])').click();
    await expect.poll(() => (storedPricing().materials as unknown[] | undefined)?.length).toBe(12);
    expect(materials().map((row) => row.grade)).toContain('SUS304');
    await page.locator('#org-materials-builtin').waitFor({ state: 'detached' });
    expect(errors).toEqual([]);
    await context.close();
    write(libraryPricing);
  });
});
