// The built stylesheet in chromium on small pieces of markup: what only a real engine can say,
// the stripes of a compare table around a gone row, the pack views' grid at two widths, and
// the colour scheme native controls follow.
import { readdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import type { Browser, Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, test } from 'vitest';
import { launchChromium } from './chromium';
import { DIST } from './serveDist';

let browser: Browser;
let css = '';

beforeAll(async () => {
  const assets = join(DIST, 'assets');
  // The first screen's sheet (with the kit's) and the signed-in screens' sheet.
  css = readdirSync(assets)
    .filter((f) => /^(index|SignedInRoutes)-.*\.css$/.test(f))
    .map((f) => readFileSync(join(assets, f), 'utf8'))
    .join('\n');
  if (!css) throw new Error('dist has no stylesheets: run npm run build first');
  browser = await launchChromium();
}, 60_000);
afterAll(async () => {
  await browser?.close();
});

async function open(body: string, { width = 1280, scheme = 'dark' } = {}): Promise<Page> {
  const page = await browser.newPage({ viewport: { width, height: 800 } });
  await page.setContent(
    `<!doctype html><html data-ix-theme="classic" data-ix-color-schema="${scheme}" data-corvane-scheme="${scheme}"><body>${body}</body></html>`,
  );
  await page.addStyleTag({ content: css });
  return page;
}

describe('a compare table', () => {
  const row = (part: string, gone = false) =>
    gone ? `<tr class="rk-pack-row rk-pack-row--gone" data-part="${part}"><td colspan="2">− ${part}</td></tr>` : `<tr class="rk-pack-row" data-part="${part}"><th>${part}</th><td>1</td></tr>`;
  const table = (kind: string) =>
    `<table class="ix-table ix-table-striped rk-table rk-pack-table ${kind}"><tbody>${row('P-1')}${row('P-2', true)}${row('P-3')}${row('P-4')}</tbody></table>`;
  const stripes = (page: Page) =>
    page.$$eval('tbody tr:not(.rk-pack-row--gone) > th', (cells) => cells.map((cell) => getComputedStyle(cell).getPropertyValue('--ix-table-background').trim()));

  test('stripes its part rows as if a gone row were not there', async () => {
    const page = await open(table('rk-pack-table--compare'));
    const [p1, p3, p4] = await stripes(page);
    expect(p1).not.toBe(p3);
    expect(p4).toBe(p1);
    await page.close();
  });

  test('outside a compare the stripes stay the kit’s', async () => {
    const page = await open(table(''));
    const [p1, p3, p4] = await stripes(page);
    expect(p3).toBe(p1);
    expect(p4).not.toBe(p1);
    await page.close();
  });
});

describe('the pack views', () => {
  const view = (name: string, wide = false) =>
    `<section id="v-${name}" class="rk-panel rk-pack-view${wide ? ' rk-pack-view--wide' : ''}"><button class="rk-pack-view__widen">widen</button></section>`;
  const views = (wide: string | null) =>
    `<div id="views" class="rk-pack-views${wide ? ' rk-pack-views--wide' : ''}">${['flat', 'drawing', 'model'].map((v) => view(v, v === wide)).join('')}</div>`;
  const layout = (page: Page) =>
    page.evaluate(() => {
      const box = (id: string) => document.getElementById(id)!.getBoundingClientRect();
      const row = box('views');
      const share = (id: string) => Math.round((box(id).width / row.width) * 10) / 10;
      return {
        widths: { flat: share('v-flat'), drawing: share('v-drawing'), model: share('v-model') },
        drawingFirst: box('v-drawing').top < box('v-flat').top,
        widenShown: getComputedStyle(document.querySelector('.rk-pack-view__widen')!).display !== 'none',
      };
    });

  test.each([
    ['side by side', 1280, null, { flat: 0.3, drawing: 0.3, model: 0.3 }, false, true],
    ['one widened above the other two', 1280, 'drawing', { flat: 0.5, drawing: 1, model: 0.5 }, true, true],
    ['stacked at 900px, where widening does nothing', 900, 'drawing', { flat: 1, drawing: 1, model: 1 }, false, false],
  ])('%s', async (_name, width, wide, widths, drawingFirst, widenShown) => {
    const page = await open(`<main style="padding:0 8px">${views(wide)}</main>`, { width });
    const got = await layout(page);
    expect(got).toEqual({ widths, drawingFirst, widenShown });
    await page.close();
  });
});

describe('native controls', () => {
  test.each([
    ['dark', 'dark'],
    ['light', 'light'],
  ])('follow the %s scheme', async (scheme, expected) => {
    const page = await open('<textarea></textarea>', { scheme });
    expect(await page.evaluate(() => getComputedStyle(document.querySelector('textarea')!).colorScheme)).toBe(expected);
    await page.close();
  });
});
