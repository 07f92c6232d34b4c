// The quotation editor in Chromium with the real engine module, under the host's policy: a
// quotation priced from the engine's fixtures is opened, edited in place and priced again.
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import type { Page } from 'playwright-core';
import { afterEach, describe, expect, test } from 'vitest';
import { benchQuotation } from '../../../quote/tools/benchQuotation.mjs';
import { servedHarness } from './buildKitHarness';
import { lineCounts } from './spills';

const FIXTURES = join(import.meta.dirname, '../../../quote/tests/fixtures');
const served = servedHarness('quote-editor-page');

/** The cabinet fixture with every error mended, so that it prices completely. */
function cabinet(mend = true): Record<string, any> {
  const doc = JSON.parse(readFileSync(join(FIXTURES, 'cabinet.json'), 'utf8'));
  if (mend) Object.assign(doc.draft.items[1].sheet_parts[0], { price_per_kg: 5, density: 7.85 });
  return doc;
}

interface Opened {
  page: Page;
  problems: string[];
}

const opened: Opened[] = [];
afterEach(async () => {
  for (const { page } of opened.splice(0)) await page.context().close();
});

async function openEditor(doc: object, options: { language?: string; locale?: string; width?: number } = {}): Promise<Opened> {
  const { width = 1280, ...open } = options;
  const context = await served.browser.newContext({ viewport: { width, height: 900 } });
  const page = await context.newPage();
  const problems: string[] = [];
  page.on('pageerror', (error) => problems.push(error.message));
  page.on('console', (message) => {
    // The sanitiser's parsed copy is reported by the policy while it parses; it is never shown.
    if (message.type() === 'error' && !/Content Security Policy/.test(message.text())) problems.push(message.text());
  });
  await page.goto(served.url);
  await page.locator('body[data-ready="true"]').waitFor({ state: 'attached' });
  await page.evaluate(([text, o]) => (window as any).qeHarness.open(text, o), [JSON.stringify(doc), open] as const);
  await page.locator('#qe-doc-client .rk-qe-layer').waitFor({ state: 'attached' });
  opened.push({ page, problems });
  return { page, problems };
}

/** A locator inside a sheet's shadow root (Playwright pierces open shadow roots). */
const inSheet = (page: Page, sheet: 'client' | 'internal', selector: string) => page.locator(`#qe-doc-${sheet} ${selector}`);
const totals = (page: Page) => page.locator('#quote-editor-totals').innerText();

/** Clicks a value of a sheet and waits for its inline editor. */
async function editValue(page: Page, sheet: 'client' | 'internal', selector: string) {
  await inSheet(page, sheet, selector).first().click();
  const input = inSheet(page, sheet, '#qe-inline');
  await input.waitFor();
  return input;
}

const text = (page: Page, sheet: 'client' | 'internal', selector: string) => inSheet(page, sheet, selector).first().innerText();
/** What a value holds, on the shown sheet or the hidden one (which draws nothing, so has no inner text). */
const held = (page: Page, sheet: 'client' | 'internal', selector: string) => inSheet(page, sheet, selector).first().evaluate((el) => el.textContent ?? '');

describe('what a first edit meets', () => {
  const disabled = (page: Page, id: string) => page.locator(`#${id}`).evaluate((element) => (element as HTMLElement & { disabled: boolean }).disabled);

  test('a click alone changes nothing: Undo follows the first key typed', async () => {
    const { page } = await openEditor(cabinet());
    const input = await editValue(page, 'client', '[data-f="draft.items.0.quantity"]');
    expect(await disabled(page, 'qe-undo')).toBe(true);
    await input.press('5');
    await expect.poll(() => disabled(page, 'qe-undo')).toBe(false);
  });

  test('choosing Other for a grade is no change either; the grade typed is', async () => {
    const { page } = await openEditor(cabinet());
    await page.locator('#qe-tab-internal').click();
    await inSheet(page, 'internal', '[data-f="draft.items.0.sheet_parts.0.material"]').first().click();
    await inSheet(page, 'internal', '.rk-qe-choice--other').click();
    const input = inSheet(page, 'internal', '#qe-inline');
    await input.waitFor();
    expect(await disabled(page, 'qe-undo')).toBe(true);
    await input.press('X');
    await expect.poll(() => disabled(page, 'qe-undo')).toBe(false);
  });

  test.each([
    ['the quantity', '[data-f="draft.items.0.quantity"]'],
    ['the unit', '[data-f="draft.items.0.unit"]'],
  ])('the box of %s stays inside its cell, off the values beside it', async (_, selector) => {
    const { page } = await openEditor(cabinet());
    const input = await editValue(page, 'client', selector);
    const [box, cell] = [await input.boundingBox(), await inSheet(page, 'client', selector).first().evaluate((element) => element.closest('td')!.getBoundingClientRect().toJSON())];
    expect(box!.x).toBeGreaterThanOrEqual(cell.left - 0.5);
    expect(box!.x + box!.width).toBeLessThanOrEqual(cell.right + 0.5);
  });

  test.each([
    [1280, 'zh-CN'],
    [1600, 'zh-CN'],
    [1280, 'en'],
    [1600, 'en'],
  ] as const)('at %i px in %s the toolbar keeps to one row', async (width, language) => {
    const { page } = await openEditor(cabinet(), { language, locale: language, width });
    // The job page gives the editor the window less its side menu, margins and card: some 170 px.
    await page.locator('#root').evaluate((root) => (root.style.marginLeft = '170px'));
    // One row: every item starts above the bottom of every other.
    const boxes = await page.locator('.rk-qe__bar > *').evaluateAll((items) => items.map((item) => item.getBoundingClientRect().toJSON() as DOMRect));
    expect(Math.max(...boxes.map((box) => box.top)), JSON.stringify(boxes)).toBeLessThan(Math.min(...boxes.map((box) => box.bottom)));
  });

  test.each([
    [1280, 'zh-CN'],
    [1600, 'zh-CN'],
    [1280, 'en'],
    [1600, 'en'],
  ] as const)('at %i px in %s no column heading runs past its cell, and a heading keeps its words whole', async (width, language) => {
    const doc = cabinet();
    // Long texts squeeze the price columns to their figures.
    doc.draft.items[0].name = '控制柜外壳，左右侧板带散热孔与加强筋，顶板可拆卸';
    doc.draft.items[0].drawing_no = 'CAB-100-A-REV-C-2025-0301-LONG';
    const { page } = await openEditor(doc, { language, locale: language, width });
    for (const sheet of ['client', 'internal'] as const) {
      await page.locator(`#qe-tab-${sheet}`).click();
      const heads = inSheet(page, sheet, '.pq-table thead th');
      const spills = await heads.evaluateAll((cells) =>
        cells.flatMap((cell) => {
          const range = document.createRange();
          range.selectNodeContents(cell);
          const box = cell.getBoundingClientRect();
          const style = getComputedStyle(cell);
          const [from, to] = [box.left + parseFloat(style.paddingLeft) / 2, box.right - parseFloat(style.paddingRight) / 2];
          const out = [...range.getClientRects()].some((rect) => rect.width > 0 && (rect.left < from - 0.5 || rect.right > to + 0.5));
          return out ? [cell.textContent] : [];
        }),
      );
      expect(spills).toEqual([]);
      // A Chinese heading of one word ("不含税单价") reads on one line; one of several
      // ("材料费（含损耗）") wraps only between them. (An English word longer than its column is
      // broken rather than run into the next.)
      const lines = await lineCounts(heads);
      expect(lines.length).toBeGreaterThan(0);
      if (language === 'zh-CN') expect(lines.filter((head) => head.lines > head.text.split(/\s+|(?=（)/).length)).toEqual([]);
    }
    if (language === 'zh-CN') expect(await totals(page)).toMatch(/不含税合计\s*¥ [\d,]+\.\d\d\s*含税合计\s*¥ [\d,]+\.\d\d/);
  });
});

describe('editing in place', () => {
  test('a quantity typed on the client sheet is priced again at once, marked as changed', async () => {
    const { page, problems } = await openEditor(cabinet());
    const before = await totals(page);
    const input = await editValue(page, 'client', '[data-f="draft.items.0.quantity"]');
    await input.fill('3');
    await input.press('Enter');
    await expect.poll(() => text(page, 'client', '[data-f="draft.items.0.quantity"]')).toBe('3');
    expect(await totals(page)).not.toBe(before);
    expect(await inSheet(page, 'client', '[data-f="draft.items.0.quantity"]').getAttribute('class')).toContain('rk-qe-changed');
    expect(problems).toEqual([]);
  });

  test('a one-cell edit of a 200-line quotation puts anew only nodes of the edited item and of the whole order\'s figures', async () => {
    const { page, problems } = await openEditor({ ...benchQuotation(200), pricing: {} });
    await page.locator('#qe-tab-internal').click();
    // Both sheets made whole first: the items after a sheet's first screen are made after it, and
    // an edit before then makes all that is left.
    for (const sheet of ['client', 'internal'] as const) await expect.poll(() => inSheet(page, sheet, '.rk-qe-slot').count(), { timeout: 20_000 }).toBe(0);
    const input = await editValue(page, 'internal', '[data-f="draft.items.0.quantity"]');
    await input.fill('7');
    // Counts, on both sheets, the nodes put in anew (with what they hold) and the nodes of other
    // items changed in any way, until both sheets show the new quantity.
    await page.evaluate(() => {
      const w = window as any;
      w.qeCount = { replaced: 0, others: 0, total: 0 };
      for (const sheet of ['client', 'internal']) {
        const root = document.querySelector(`#qe-doc-${sheet} .rk-shadow-doc > div`)!.shadowRoot!;
        w.qeCount.total += root.querySelectorAll('*').length;
        const item = (node: Node) => (node instanceof Element ? node : node.parentElement)?.closest('[data-row^="draft.items."][data-item]');
        new MutationObserver((records) => {
          for (const record of records) {
            // The editor's own marks and buttons are not the document's.
            if (record.target instanceof Element && record.target.closest('.rk-qe-layer, .rk-qe-adds')) continue;
            if (record.type === 'attributes' && record.attributeName === 'class') continue;
            const row = item(record.target);
            if (row && row.getAttribute('data-item') !== '0') w.qeCount.others += 1;
            for (const node of record.addedNodes) {
              if (node instanceof Element && node.matches('.rk-qe-adds, .rk-qe-layer *')) continue;
              w.qeCount.replaced += 1 + (node instanceof Element ? node.querySelectorAll('*').length : 0);
            }
          }
        }).observe(root, { subtree: true, childList: true, attributes: true, characterData: true });
      }
    });
    await input.press('Enter');
    for (const sheet of ['client', 'internal'] as const) await expect.poll(() => held(page, sheet, '[data-f="draft.items.0.quantity"]'), { timeout: 20_000 }).toBe('7');
    const count = await page.evaluate(() => (window as any).qeCount as { replaced: number; others: number; total: number });
    expect(count.others).toBe(0);
    // One item's card is some 300 nodes of the 60,000 and more of the two sheets.
    expect(count.total).toBeGreaterThan(60_000);
    expect(count.replaced).toBeLessThan(1_000);
    expect(problems).toEqual([]);
  }, 120_000);

  test('the cost sheet\'s cards out of sight skip their rendering at their own sizes: every position is as if all were drawn', async () => {
    const { page, problems } = await openEditor({ ...benchQuotation(200), pricing: {} });
    await page.locator('#qe-tab-internal').click();
    // The positions of the sheet's cards and its height, with the cards as the editor draws them
    // and then with every card drawn.
    const geometry = () =>
      page.evaluate(async () => {
        const host = document.querySelector('#qe-doc-internal') as HTMLElement;
        const root = host.querySelector('.rk-shadow-doc > div')!.shadowRoot!;
        const settle = () => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(() => setTimeout(resolve, 0))));
        // Once every card is made (the sheet's first screen first, the others after it) and drawn.
        while (!root.querySelector('section[data-row]') || root.querySelector('.rk-qe-fresh, .rk-qe-slot')) await settle();
        const cards = [...root.querySelectorAll('section[data-row]')];
        const read = () => ({ height: host.scrollHeight, tops: cards.map((card) => Math.round(card.getBoundingClientRect().top - host.getBoundingClientRect().top + host.scrollTop)) });
        const skipped = cards.filter((card) => !card.firstElementChild!.checkVisibility({ contentVisibilityAuto: true })).length;
        const drawn = read();
        const all = new CSSStyleSheet();
        all.replaceSync('section[data-row] { content-visibility: visible !important; }');
        root.adoptedStyleSheets = [...root.adoptedStyleSheets, all];
        const full = read();
        root.adoptedStyleSheets = root.adoptedStyleSheets.filter((sheet) => sheet !== all);
        await settle();
        return { skipped, cards: cards.length, same: JSON.stringify(drawn) === JSON.stringify(full) };
      });
    const opened = await geometry();
    expect(opened.skipped).toBeGreaterThan(150);
    expect(opened).toMatchObject({ cards: 200, same: true });
    // The last card, made well after the sheet's first screen, has what the first ones have.
    const lists = (row: string) => inSheet(page, 'internal', `section[data-row="${row}"] [data-list] > .rk-qe-adds`).count();
    expect(await lists('draft.items.199')).toBe(await lists('draft.items.0'));
    expect(await lists('draft.items.0')).toBeGreaterThan(0);
    // Printed, every card is drawn.
    await page.emulateMedia({ media: 'print' });
    expect(await inSheet(page, 'internal', 'section[data-row]').evaluateAll((cards) => cards.filter((card) => getComputedStyle(card).contentVisibility !== 'visible').length)).toBe(0);
    await page.emulateMedia({ media: 'screen' });
    // An edit patched in, scrolled to the end and back, and a new item's card.
    const input = await editValue(page, 'internal', '[data-f="draft.items.0.quantity"]');
    await input.fill('75');
    await input.press('Enter');
    await expect.poll(() => text(page, 'internal', '[data-f="draft.items.0.quantity"]'), { timeout: 20_000 }).toBe('75');
    for (const to of [1e9, 0]) await page.locator('#qe-doc-internal').evaluate((host, y) => host.scrollTo(0, y), to);
    expect(await geometry()).toMatchObject({ same: true });
    await inSheet(page, 'internal', '[data-list="draft.items"] > .rk-qe-adds .rk-qe-add').first().click();
    await inSheet(page, 'internal', '#qe-inline').press('Escape');
    await page.locator('#qe-doc-internal').evaluate((host) => host.scrollTo(0, 0));
    expect(await geometry()).toMatchObject({ cards: 201, same: true });
    expect(problems).toEqual([]);
  }, 180_000);

  test('a price including VAT is typed on the cost sheet through its popover; a currency sign is not a number', async () => {
    const { page } = await openEditor(cabinet());
    await page.locator('#qe-tab-internal').click();
    await inSheet(page, 'internal', '[data-d="line.0.price_incl_tax"][data-set]').first().click();
    await inSheet(page, 'internal', '#qe-popover-set').click();
    const input = inSheet(page, 'internal', '#qe-inline');
    await input.fill('¥1,130.00');
    await input.press('Enter');
    expect(await inSheet(page, 'internal', '#qe-inline-error').innerText()).toBe('Enter a number');
    await input.fill('1,130');
    await input.press('Enter');
    await expect.poll(() => text(page, 'internal', '[data-f="draft.items.0.price_excl_tax"]')).toContain('1,000.00');
    expect(await text(page, 'internal', '[data-d="line.0.price_incl_tax"]')).toBe('1,130.00');
  });

  test('an inclusive price no cent reaches stores the nearest and says so in the reopened popover', async () => {
    const { page } = await openEditor(cabinet());
    await page.locator('#qe-tab-internal').click();
    await inSheet(page, 'internal', '[data-d="line.0.price_incl_tax"][data-set]').first().click();
    await inSheet(page, 'internal', '#qe-popover-set').click();
    const input = inSheet(page, 'internal', '#qe-inline');
    await input.fill('1.00');
    await input.press('Enter');
    await expect.poll(() => inSheet(page, 'internal', '#qe-popover .rk-qe-pop__note').innerText()).toBe('Nearest: 0.99');
    expect(await text(page, 'internal', '[data-f="draft.items.0.price_excl_tax"]')).toContain('0.88');
  });

  test('a material naming a grade asks whether the parts take it too', async () => {
    const { page } = await openEditor(cabinet());
    const input = await editValue(page, 'client', '[data-f="draft.items.0.material"]');
    await input.fill('SUS304 2mm');
    await input.press('Enter');
    await page.locator('ix-modal').getByText('Change the parts too').click();
    await expect.poll(() => text(page, 'client', '[data-f="draft.items.0.material"]')).toBe('SUS304 2mm');
    await page.locator('#qe-tab-internal').click();
    // The cost sheet's cards are drawn in the frames after it is shown.
    for (const j of [0, 1, 2]) await expect.poll(() => text(page, 'internal', `[data-f="draft.items.0.sheet_parts.${j}.material"]`)).toBe('SUS304');
  });

  test('emptying a required value is refused and the editor stays open with what was typed', async () => {
    const { page } = await openEditor(cabinet());
    const input = await editValue(page, 'client', '[data-f="draft.items.0.quantity"]');
    await input.fill('');
    await input.press('Enter');
    expect(await inSheet(page, 'client', '#qe-inline-error').innerText()).toBe('This value is required');
    await input.press('Escape');
    await expect.poll(() => inSheet(page, 'client', '#qe-inline').count()).toBe(0);
    expect(await text(page, 'client', '[data-f="draft.items.0.quantity"]')).toBe('2');
  });
});

describe('switching sheets', () => {
  test('both sheets stay mounted where they were scrolled to; the hidden one takes no room, clicks, focus or reader', async () => {
    const { page, problems } = await openEditor({ ...benchQuotation(40), pricing: {} });
    await page.locator('#qe-tab-internal').click();
    await page.locator('#qe-tab-client').click();
    // Each sheet's first item and its scroll position, marked before the switches.
    const mark = (sheet: 'client' | 'internal', y: number) =>
      page.locator(`#qe-doc-${sheet}`).evaluate((host, y) => {
        const row = host.querySelector('.rk-shadow-doc > div')!.shadowRoot!.querySelector('[data-row="draft.items.0"]') as Element & { qeMark?: boolean };
        row.qeMark = true;
        host.scrollTop = y;
        return host.scrollTop;
      }, y);
    const at = { client: await mark('client', 600) } as Record<'client' | 'internal', number>;
    await page.locator('#qe-tab-internal').click();
    at.internal = await mark('internal', 1500);
    expect(at.client * at.internal).toBeGreaterThan(0);
    for (const [shown, hidden] of [['client', 'internal'], ['internal', 'client'], ['client', 'internal']] as const) {
      await page.locator(`#qe-tab-${shown}`).click();
      const state = await page.evaluate(
        ([shown, hidden]) => {
          const host = (sheet: string) => document.getElementById(`qe-doc-${sheet}`)!;
          const root = (sheet: string) => host(sheet).querySelector('.rk-shadow-doc > div')!.shadowRoot!;
          const first = (sheet: string) => root(sheet).querySelector('[data-row="draft.items.0"]') as Element & { qeMark?: boolean };
          const button = root(hidden).querySelector('.rk-qe-add') as HTMLElement;
          button.focus();
          // Whether the "+" buttons are in the keyboard's order, as one answer per sheet.
          const tabbable = (sheet: string) => [...new Set(Array.from(root(sheet).querySelectorAll<HTMLElement>('.rk-qe-add'), (add) => add.tabIndex >= 0))];
          return {
            tabbable: [tabbable(shown), tabbable(hidden)],
            kept: first(shown).qeMark === true && first(hidden).qeMark === true,
            scrolled: host(shown).scrollTop,
            hiddenHeight: host(hidden).parentElement!.getBoundingClientRect().height,
            hiddenFocused: root(hidden).activeElement === button,
            hit: document.elementFromPoint(640, 450)?.closest('[id^="qe-doc-"]')?.id ?? null,
          };
        },
        [shown, hidden] as const,
      );
      expect(state).toEqual({ tabbable: [[true], [false]], kept: true, scrolled: at[shown], hiddenHeight: 0, hiddenFocused: false, hit: `qe-doc-${shown}` });
      // Nothing of the hidden sheet reaches the reader.
      expect(await page.locator(`#qe-doc-${hidden}`).ariaSnapshot()).not.toMatch(/\S/);
    }
    expect(problems).toEqual([]);
  }, 120_000);
});

describe('rows, history and the target total', () => {
  test('a note is added with its "+" button and opens for typing; a row is removed with its tools', async () => {
    const { page } = await openEditor(cabinet());
    await inSheet(page, 'client', '[data-list="draft.client_notes"] .rk-qe-add').click();
    const input = inSheet(page, 'client', '#qe-inline');
    await input.waitFor();
    await input.fill('Delivery by truck');
    await input.press('Enter');
    await expect.poll(() => text(page, 'client', '[data-f="draft.client_notes.1"]')).toBe('Delivery by truck');

    await page.locator('#qe-tab-internal').click();
    const process = '[data-f="draft.items.0.processes.2.process"]';
    // A card the sheet had not drawn yet is drawn in the frame after it is shown.
    await expect.poll(() => text(page, 'internal', process)).toBe('装配调试');
    await inSheet(page, 'internal', '[data-row="draft.items.0.processes.2"]').hover();
    await inSheet(page, 'internal', '#qe-row-tools').click();
    // The handle's tip would lie over the menu it opened.
    expect(await inSheet(page, 'internal', '#qe-row-tools').getAttribute('title')).toBeNull();
    await inSheet(page, 'internal', '#qe-row-remove').click();
    await expect.poll(() => inSheet(page, 'internal', process).count()).toBe(0);
  });

  test('the first risk of a quotation without any shows in its table, and editing on patches the sheet', async () => {
    const golden = JSON.parse(readFileSync(join(FIXTURES, 'pricing-golden.json'), 'utf8'));
    const { page, problems } = await openEditor(golden, { language: 'en' });
    await page.locator('#qe-tab-internal').click();
    await inSheet(page, 'internal', '[data-list="draft.items.0.risks"] .rk-qe-add').click();
    const input = inSheet(page, 'internal', '#qe-inline');
    await input.waitFor();
    // The risk table appears with the item's row in it, and nothing is left to fill.
    await expect.poll(() => inSheet(page, 'internal', '.pq-risks tr[data-row="draft.items.0"]').count()).toBe(1);
    expect(await inSheet(page, 'internal', '.rk-qe-slot').count()).toBe(0);
    await input.press('Escape');
    for (const name of ['Side panel', 'Lid']) {
      const part = await editValue(page, 'internal', '[data-f="draft.items.0.sheet_parts.0.name"]');
      await part.fill(name);
      await part.press('Enter');
      await expect.poll(() => text(page, 'internal', '[data-f="draft.items.0.sheet_parts.0.name"]')).toBe(name);
    }
    expect(await inSheet(page, 'internal', '.rk-qe-slot').count()).toBe(0);
    expect(problems).toEqual([]);
  });

  test('the only item cannot be removed', async () => {
    const doc = cabinet();
    doc.draft.items.splice(1, 1);
    const { page } = await openEditor(doc);
    await inSheet(page, 'client', '[data-row="draft.items.0"]').hover();
    await inSheet(page, 'client', '#qe-row-tools').click();
    const remove = inSheet(page, 'client', '#qe-row-remove');
    expect(await remove.isDisabled()).toBe(true);
    expect(await remove.getAttribute('title')).toBe('A quotation keeps at least one item');
  });

  test('undo and redo step through the edits', async () => {
    const { page } = await openEditor(cabinet());
    const before = await totals(page);
    const input = await editValue(page, 'client', '[data-f="draft.items.0.quantity"]');
    await input.fill('5');
    await input.press('Enter');
    await expect.poll(() => text(page, 'client', '[data-f="draft.items.0.quantity"]')).toBe('5');
    const edited = await totals(page);
    await page.locator('#qe-undo').click();
    await expect.poll(() => text(page, 'client', '[data-f="draft.items.0.quantity"]')).toBe('2');
    expect(await totals(page)).toBe(before);
    await page.locator('#qe-redo').click();
    await expect.poll(() => text(page, 'client', '[data-f="draft.items.0.quantity"]')).toBe('5');
    expect(await totals(page)).toBe(edited);
  });

  test('a target total is spread over the items and becomes their prices set by hand', async () => {
    const { page } = await openEditor(cabinet());
    await page.locator('#qe-target').click();
    const field = page.locator('#qe-target-total input');
    await field.waitFor();
    await field.fill('5000');
    await expect.poll(() => page.locator('#qe-target-preview tbody tr').first().innerText()).not.toContain('—');
    await page.locator('#qe-target-apply').click();
    await expect.poll(() => totals(page)).toContain('¥ 5,000.00');
    expect(await inSheet(page, 'client', '[data-d="line.0.price_excl_tax"]').getAttribute('data-hand')).not.toBeNull();
  });
});

describe('marks and issues', () => {
  test('an error marks its value with the issue as title, and the title comes back when it is mended', async () => {
    const { page } = await openEditor(cabinet(false));
    await page.locator('#qe-tab-internal').click();
    const material = inSheet(page, 'internal', '[data-f="draft.items.1.sheet_parts.0.material"]');
    expect(await material.getAttribute('class')).toContain('rk-qe-error');
    expect(await material.getAttribute('title')).toContain('Q235');
    await page.locator('#quote-editor-errors button').first().click();
    const choices = inSheet(page, 'internal', '#qe-inline');
    await choices.waitFor();
    await choices.press('ArrowDown');
    await choices.press('Enter');
    await expect.poll(() => material.getAttribute('class')).not.toContain('rk-qe-error');
    expect(await material.getAttribute('title')).toBeNull();
  });

  test('texts with markup from the agent and the customer show as text everywhere', async () => {
    const hostile = JSON.parse(readFileSync(join(FIXTURES, 'hostile.json'), 'utf8'));
    const { page, problems } = await openEditor(hostile);
    const markup = await page.evaluate(() => {
      const roots = ['client', 'internal'].map((s) => document.querySelector(`#qe-doc-${s} .rk-shadow-doc > div`)!.shadowRoot!);
      const images = roots.reduce((n, root) => n + root.querySelectorAll('img:not(.pq-logo), script').length, 0);
      return { images, page: document.querySelectorAll('#quote-editor img, #quote-editor script').length };
    });
    expect(markup).toEqual({ images: 0, page: 0 });
    expect(await page.locator('#quote-editor-errors').innerText()).toContain('<script>alert("x")</script>');
    expect(await text(page, 'client', '[data-f="draft.items.0.name"]')).toContain('<img src=x onerror=alert(1)>');
    // The fixture's logo is a data address with markup after it: kept as an address, it fails to load.
    expect(await inSheet(page, 'client', 'img.pq-logo').getAttribute('src')).toBe('data:image/png;base64,"><script>alert(1)</script>');
    expect(problems.filter((problem) => !problem.includes('ERR_INVALID_URL'))).toEqual([]);

    // A formula names the parts as the agent wrote them.
    const doc = cabinet();
    doc.draft.items[0].sheet_parts[0].name = '<img src=x onerror=alert(1)>柜体';
    const again = await openEditor(doc);
    await again.page.locator('#qe-tab-internal').click();
    await inSheet(again.page, 'internal', '[data-d="line.0.material_cost"]').first().click();
    expect(await inSheet(again.page, 'internal', '.rk-qe-pop__formula').innerText()).toContain('<img src=x onerror=alert(1)>柜体');
    expect(await inSheet(again.page, 'internal', '#qe-popover img').count()).toBe(0);
  });
});

describe('keys of the inline editors', () => {
  test('Tab commits and opens the next value at once; Shift-Tab goes back; Escape cancels', async () => {
    const { page } = await openEditor(cabinet());
    const input = await editValue(page, 'client', '[data-f="draft.customer.company"]');
    await input.fill('ACME');
    await input.press('Tab');
    await expect.poll(() => text(page, 'client', '[data-f="draft.customer.company"]')).toBe('ACME');
    const next = inSheet(page, 'client', '#qe-inline');
    await next.waitFor();
    expect(await next.inputValue()).toBe('王工');
    await next.press('Shift+Tab');
    await expect.poll(async () => (await inSheet(page, 'client', '#qe-inline').count()) > 0 && inSheet(page, 'client', '#qe-inline').inputValue()).toBe('ACME');
    await inSheet(page, 'client', '#qe-inline').fill('dropped');
    await inSheet(page, 'client', '#qe-inline').press('Escape');
    await expect.poll(() => inSheet(page, 'client', '#qe-inline').count()).toBe(0);
    expect(await text(page, 'client', '[data-f="draft.customer.company"]')).toBe('ACME');
  });

  test('on a 200-line quotation, keys typed straight after a commit land in the next value', async () => {
    const { page, problems } = await openEditor({ ...benchQuotation(200), pricing: {} });
    const input = await editValue(page, 'client', '[data-f="draft.items.0.quantity"]');
    await input.fill('7');
    // No wait for the re-price: the keys follow one another as fast as the driver sends them.
    await page.keyboard.press('Tab');
    await page.keyboard.type('box');
    await page.keyboard.press('Enter');
    await expect.poll(() => text(page, 'client', '[data-f="draft.items.0.unit"]'), { timeout: 20_000 }).toBe('box');
    expect(await text(page, 'client', '[data-f="draft.items.0.quantity"]')).toBe('7');
    expect(problems).toEqual([]);
  }, 120_000);

  test('two commits before a frame has painted: both sheets end with the later document, holding both edits', async () => {
    const { page, problems } = await openEditor({ ...benchQuotation(200), pricing: {} });
    await page.locator('#qe-tab-internal').click();
    // Both edits in one task of the page, so the hidden sheet has not caught up with the first.
    const frames = await page.evaluate(async () => {
      const root = document.querySelector('#qe-doc-internal .rk-shadow-doc > div')!.shadowRoot!;
      let painted = 0;
      requestAnimationFrame(() => (painted += 1));
      const settle = async () => {
        for (let k = 0; k < 20; k += 1) await Promise.resolve();
      };
      for (const [item, quantity] of [[0, '41'], [1, '42']] as const) {
        (root.querySelector(`[data-f="draft.items.${item}.quantity"]`) as HTMLElement).click();
        await settle();
        const input = root.querySelector('#qe-inline') as HTMLInputElement;
        Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value')!.set!.call(input, quantity);
        input.dispatchEvent(new Event('input', { bubbles: true }));
        input.dispatchEvent(new KeyboardEvent('keydown', { key: 'Enter', bubbles: true, cancelable: true }));
        await settle();
      }
      return painted;
    });
    expect(frames).toBe(0);
    for (const sheet of ['client', 'internal'] as const) {
      await expect.poll(() => held(page, sheet, '[data-f="draft.items.1.quantity"]'), { timeout: 20_000 }).toBe('42');
      expect(await held(page, sheet, '[data-f="draft.items.0.quantity"]')).toBe('41');
    }
    expect(problems).toEqual([]);
  }, 120_000);

  test('keys while an input method composes belong to it', async () => {
    const { page } = await openEditor(cabinet());
    const input = await editValue(page, 'client', '[data-f="draft.project"]');
    await input.fill('控制');
    for (const init of [{ key: 'Enter', isComposing: true }, { key: 'Escape', keyCode: 229 }]) {
      await input.evaluate((el, i) => el.dispatchEvent(new KeyboardEvent('keydown', { ...i, bubbles: true, cancelable: true })), init);
    }
    expect(await inSheet(page, 'client', '#qe-inline').count()).toBe(1);
    await input.press('Enter');
    await expect.poll(() => text(page, 'client', '[data-f="draft.project"]')).toBe('控制');
  });

  test('a choice list: Tab straight after opening keeps the value, arrows and Enter choose', async () => {
    const { page } = await openEditor(cabinet());
    await page.locator('#qe-tab-internal').click();
    const level = '[data-f="draft.items.0.sheet_parts.0.bend_level"]';
    await inSheet(page, 'internal', level).scrollIntoViewIfNeeded();
    const scrolled = () => page.locator('#qe-doc-internal').evaluate((host) => host.scrollTop);
    const before = await scrolled();
    let list = await editValue(page, 'internal', level);
    // Opening the list leaves the sheet where it was.
    expect(await scrolled()).toBe(before);
    expect(await inSheet(page, 'internal', '.rk-qe-choice--current').innerText()).toBe(await inSheet(page, 'internal', '.rk-qe-choice--active').innerText());
    await list.press('Tab');
    await expect.poll(() => inSheet(page, 'internal', `#qe-inline`).getAttribute('id')).toBe('qe-inline');
    expect(await text(page, 'internal', level)).toBe('complex');
    await inSheet(page, 'internal', '#qe-inline').press('Escape');
    list = await editValue(page, 'internal', level);
    await list.press('Home');
    await list.press('Enter');
    await expect.poll(() => text(page, 'internal', level)).toBe('simple');
  });
});

describe('leaving the editor', () => {
  test('leaving with a value still being typed commits it, then asks before the changes are discarded', async () => {
    const { page } = await openEditor(cabinet());
    const input = await editValue(page, 'client', '[data-f="draft.items.0.quantity"]');
    await input.fill('5');
    await page.evaluate(() => (window as any).qeHarness.leave('/elsewhere'));
    await page.locator('ix-modal').getByText('Discard your changes to the quotation?').waitFor();
    expect(await text(page, 'client', '[data-f="draft.items.0.quantity"]')).toBe('5');
    await page.locator('ix-modal ix-button', { hasText: 'Back' }).click();
    await page.locator('ix-modal').waitFor({ state: 'detached' });
    expect(new URL(page.url()).hash).not.toBe('#/elsewhere');
    expect(await text(page, 'client', '[data-f="draft.items.0.quantity"]')).toBe('5');
    expect(await inSheet(page, 'client', '#qe-inline').count()).toBe(0);
  });
});
