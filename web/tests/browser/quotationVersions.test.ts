// A quotation's versions in chromium against the stand-in, with the real engine: the agent's
// quotation is edited and saved as a manual version, which the version bar shows; that version
// is compared with the agent's, each changed value marked on the document and listed; an entry
// lands on its change; a second edit makes a chain whose compare names the version of each change.
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import type { Page } from 'playwright-core';
import { expect, test } from 'vitest';
import type { Doc } from '../../src/quote/records';
import { storeQuotationOutputs } from '../quotationJob';
import { quoteEngine } from '../quoteEngine';
import { appWithStandin, BUILT_BACKEND, openSignedIn } from './standinRoute';

const FIXTURES = join(import.meta.dirname, '../../../quote/tests/fixtures');

/** The cabinet fixture with its errors mended, so that it prices completely. */
function cabinet(): Doc {
  const doc = JSON.parse(readFileSync(join(FIXTURES, 'cabinet.json'), 'utf8')) as Doc;
  Object.assign(doc.draft.items![1]!.sheet_parts![0]!, { price_per_kg: 5, density: 7.85 });
  return doc;
}

let rootId = '';
const app = appWithStandin((standin) => {
  const userId = standin.createUser({ email: 'ada@example.test', password: 'ada-password' }).id;
  standin.seed('builtin_agents', { id: 'tavelo', name: { 'zh-CN': '报价', en: 'Quotations' }, efforts: ['high'], default_effort: 'high', input_extensions: ['.pdf'] });
  const root = standin.seed('jobs', { owner_id: userId, title: 'Cabinet', builtin_agent: 'tavelo', status: 'succeeded', last_revision_no: 0 })[0]!;
  rootId = root.id as string;
  storeQuotationOutputs(standin, quoteEngine, rootId, cabinet());
});

type Sheet = 'client' | 'internal';
const inEditor = (page: Page, sheet: Sheet, selector: string) => page.locator(`#qe-doc-${sheet} ${selector}`).first();
const inCompare = (page: Page, sheet: Sheet, selector: string) => page.locator(`#cmp-doc-${sheet} ${selector}`);

/** Opens the editor on the shown version, types one value on a sheet and saves. */
async function editAndSave(page: Page, sheet: Sheet, path: string, value: string, revision: string): Promise<void> {
  await page.locator('#quotation-edit:not([disabled])').click();
  await inEditor(page, 'client', '.rk-qe-layer').waitFor({ state: 'attached' });
  await page.locator(`#qe-tab-${sheet}`).click();
  await inEditor(page, sheet, `[data-f="${path}"]`).click();
  const input = inEditor(page, sheet, '#qe-inline');
  await input.fill(value);
  await input.press('Enter');
  await expect.poll(() => inEditor(page, sheet, `[data-f="${path}"]`).innerText()).toBe(value);
  await page.locator('#quote-editor-save:not([disabled])', { hasText: `Save as ${revision}` }).click();
  await page.locator('ix-toast', { hasText: `Saved as ${revision}` }).first().waitFor();
  await page.locator('#quote-editor').waitFor({ state: 'detached' });
}

test('an edited quotation is saved as a new version and compared with the agent’s', async () => {
  const { context, page, problems } = await openSignedIn(app, {
    context: { viewport: { width: 1400, height: 1000 } },
    consoleError: (text) => !/Content Security Policy/.test(text),
  });
  try {
    // Edit a quantity and save: R1 is made, with its four files, and shown in the version bar.
    await page.goto(`${app.url}#/jobs/${rootId}`);
    await editAndSave(page, 'client', 'draft.items.0.quantity', '3', 'R1');
    await page.waitForURL(new RegExp(`#/jobs/${rootId}\\?v=1$`));
    await page.locator('#version-chip-1[aria-pressed="true"]', { hasText: 'R1 edited' }).waitFor();
    const r1 = app.standin.db.rows('jobs').find((row) => row.revision_of === rootId && row.revision_no === 1)!;
    expect(r1).toMatchObject({ status: 'succeeded', revision_kind: 'manual', base_job_id: rootId });
    expect(app.standin.db.rows('job_artifacts').filter((row) => row.job_id === r1.id).map((row) => row.name)).toEqual([
      'quotation-R1.html',
      'cost-breakdown-R1.html',
      'quotation-R1.xlsx',
      'quotation-R1.json',
    ]);

    // Compare R1 with the agent's R0: the quantity and the totals are marked, with what R0 had.
    await page.locator('#version-compare').click();
    await page.locator('#compare').waitFor();
    const quantity = inCompare(page, 'client', '[data-f="draft.items.0.quantity"]');
    await quantity.and(page.locator('.rk-cmp-changed')).waitFor();
    expect(await quantity.getAttribute('title')).toBe('R0: 2');
    expect(await inCompare(page, 'client', '[data-d="totals.incl_tax"].rk-cmp-changed').count()).toBe(1);
    await page.locator('#compare-list').waitFor();
    const entries = page.locator('#compare-list .rk-cmp-entry');
    expect(await entries.first().innerText()).toContain('Item 1');
    expect(await page.locator('#compare-list').innerText()).toContain('Quantity');

    // Picking the totals entry lands on the totals with the flash.
    const totals = page.locator('#compare-list .rk-cmp-entry', { hasText: 'Totals' });
    await totals.click();
    await inCompare(page, 'client', '.rk-cmp-landed').first().waitFor();
    expect(await inCompare(page, 'client', '.rk-cmp-landed').first().getAttribute('data-d')).toMatch(/^totals\./);

    // A second edit from R1, on the cost sheet, makes R2; comparing R0 with R2 names the version of each change.
    await page.locator('#version-compare').click();
    await page.locator('#compare').waitFor({ state: 'detached' });
    await editAndSave(page, 'internal', 'draft.summary', 'Two steel cabinets', 'R2');
    await page.locator('#version-chip-2[aria-pressed="true"]').waitFor();
    await page.goto(`${app.url}#/jobs/${rootId}?v=2&compare=0`);
    await page.locator('#compare-list').waitFor();
    const made = await entries.evaluateAll((buttons) =>
      buttons.map((button) => [button.querySelector('.rk-cmp-entry__title')?.textContent, button.querySelector('.rk-cmp-entry__by')?.textContent ?? null]),
    );
    expect(made).toContainEqual([expect.stringContaining('Item 1'), 'R1 edited']);
    expect(made).toContainEqual([expect.stringContaining('Summary'), 'R2 edited']);

    // The summary shows on the cost sheet only: picking it there switches to that sheet and lands.
    await page.locator('#cmp-doc-client:not([hidden])').waitFor();
    await page.locator('#compare-list .rk-cmp-entry', { hasText: 'Summary' }).click();
    await page.locator('#cmp-doc-internal:not([hidden])').waitFor();
    const summary = inCompare(page, 'internal', '[data-f="draft.summary"]');
    await summary.and(page.locator('.rk-cmp-landed')).waitFor();
    expect(await summary.getAttribute('class')).toMatch(/rk-cmp-(changed|words)/);

    // Shown the other way round, R0 is marked with what R2 has instead.
    await page.locator('#compare-swap').click();
    await page.locator('#compare-showing', { hasText: 'R0 original' }).waitFor();
    await page.locator('#cmp-tab-client').click();
    await expect.poll(() => inCompare(page, 'client', '[data-f="draft.items.0.quantity"].rk-cmp-changed').getAttribute('title')).toBe('R2: 3');
    expect(problems).toEqual([]);
  } finally {
    await context.close();
  }
}, 120_000);

test('in the editor a click alone leaves Save off, and the toolbar with the totals stays in sight down the cost sheet', async () => {
  const { context, page, problems } = await openSignedIn(app, {
    context: { viewport: { width: 1280, height: 800 } },
    consoleError: (text) => !/Content Security Policy/.test(text),
  });
  try {
    await page.goto(`${app.url}#/jobs/${rootId}`);
    await page.locator('#quotation-edit:not([disabled])').click();
    await inEditor(page, 'client', '.rk-qe-layer').waitFor({ state: 'attached' });
    const save = page.locator('#quote-editor-save');
    const saveOff = () => save.evaluate((button) => (button as HTMLElement & { disabled: boolean }).disabled);
    await inEditor(page, 'client', '[data-f="draft.items.0.quantity"]').click();
    const input = inEditor(page, 'client', '#qe-inline');
    await input.waitFor();
    expect(await saveOff()).toBe(true);
    await input.press('7');
    await expect.poll(saveOff).toBe(false);
    await input.press('Escape');
    await expect.poll(saveOff).toBe(true);

    await page.locator('#qe-tab-internal').click();
    await inEditor(page, 'internal', '.rk-qe-layer').waitFor({ state: 'attached' });
    // Down to the cost sheet's own frame, where a toolbar that scrolled with the page is gone.
    const main = page.locator('main.rk-content');
    await page.locator('#qe-doc-internal').evaluate((doc) => doc.scrollIntoView({ block: 'start' }));
    expect(await main.evaluate((element) => element.scrollTop)).toBeGreaterThan(100);
    const [content, bar] = [(await main.boundingBox())!, (await page.locator('.rk-qe__bar').boundingBox())!];
    expect(bar.y).toBeGreaterThanOrEqual(content.y - 1);
    expect(bar.y + bar.height).toBeLessThan(content.y + content.height / 2);
    expect(problems).toEqual([]);
  } finally {
    await context.close();
  }
});

// The backend goes out of reach with an edit open: the save says so in the page's language, makes
// nothing, and the number it promises is the one the save makes once the backend is back.
test('a save with the backend out of reach says so in Chinese and keeps its number for the next try', async () => {
  const { context, page, problems } = await openSignedIn(app, {
    context: { viewport: { width: 1400, height: 1000 } },
    // The browser reports each refused request itself; the page says nothing of its own.
    consoleError: (text) => !/Content Security Policy|net::ERR_CONNECTION_REFUSED/.test(text),
  });
  let gone = false;
  await context.route(`${BUILT_BACKEND}/**`, (route) => (gone ? route.abort('connectionrefused') : route.fallback()));
  try {
    await page.evaluate(() => localStorage.setItem('corvane-locale', 'zh-CN'));
    await page.goto(`${app.url}#/jobs/${rootId}`);
    await page.reload();
    await page.locator('#quotation-edit:not([disabled])').click();
    await inEditor(page, 'client', '.rk-qe-layer').waitFor({ state: 'attached' });
    await inEditor(page, 'client', '[data-f="draft.items.0.quantity"]').click();
    const input = inEditor(page, 'client', '#qe-inline');
    await input.fill('5');
    await input.press('Enter');
    const made = app.standin.db.rows('jobs').filter((row) => row.revision_of === rootId).length;
    const next = `R${made + 1}`;

    gone = true;
    await page.locator('#quote-editor-save:not([disabled])', { hasText: `保存为 ${next}` }).click();
    const toast = page.locator('ix-toast', { hasText: `未能保存为 ${next}` }).first();
    await toast.waitFor();
    expect(await toast.innerText()).toContain('无法连接服务器');
    expect(await page.locator('body').innerText()).not.toMatch(/Failed to fetch|Load failed|TypeError/);
    expect(app.standin.db.rows('jobs').filter((row) => row.revision_of === rootId)).toHaveLength(made);

    gone = false;
    await page.locator('#quote-editor-save:not([disabled])', { hasText: `保存为 ${next}` }).click();
    await page.locator('ix-toast', { hasText: `已保存为 ${next}` }).first().waitFor();
    expect(problems).toEqual([]);
  } finally {
    await context.close();
  }
}, 120_000);
