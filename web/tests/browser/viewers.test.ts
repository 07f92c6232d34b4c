// The archive browser and the file viewers in a real browser under the host's content-security
// policy: a stored archive is listed by the archive worker, and its entries open in their viewers
// (a decoded and fitted image, a damaged one, a Markdown report with inline pictures, and the
// drawing viewer's module loaded on demand); long texts are read in the text worker and drawn in
// pieces.
import { zipSync } from 'fflate';
import type { Page } from 'playwright-core';
import { expect, test } from 'vitest';
import { dxfText, line } from '../dxfWriter';
import { servedHarness } from './buildKitHarness';
import { png } from './pngImage';

const PICTURE = `data:image/png;base64,${Buffer.from(png(4, 4)).toString('base64')}`;
const GIF = 'data:image/gif;base64,R0lGODlhAQABAIAAAAAAAP///yH5BAEAAAAALAAAAAABAAEAAAIBRAA7';
const REPORT = `# Cut list\n\n![inline](${PICTURE})\n\n![gif](${GIF})\n\n[Jobs](#/jobs)\n`;
const ARCHIVE = zipSync({
  'broken.png': new TextEncoder().encode('not a picture'),
  'drawing.dxf': new TextEncoder().encode(dxfText({ layers: [{ name: 'CUT' }], entities: [line('CUT', [0, 0], [100, 50])] })),
  'notes/report.md': new TextEncoder().encode(REPORT),
  'pics/dot.png': png(300, 200),
  'readme.txt': new TextEncoder().encode('hello'),
});

const served = servedHarness('viewers-page', { webgl: true });

const view = (page: Page, index: number) => page.locator(`#arc-view-${index}`).click();

/** A fresh page showing the archive's entries, noting its errors and what the policy refused. */
async function showArchive(archive: Uint8Array) {
  const context = await served.browser.newContext();
  const page = await context.newPage();
  const problems: string[] = [];
  page.on('pageerror', (error) => problems.push(error.message));
  page.on('console', (message) => {
    if (/Content Security Policy|Refused to/i.test(message.text())) problems.push(message.text());
  });
  await page.goto(served.url);
  await page.locator('body[data-ready="true"]').waitFor({ state: 'attached' });
  await page.evaluate((bytes) => (window as unknown as { corvaneViewers: { show(b: number[]): void } }).corvaneViewers.show(bytes), [...archive]);
  return { context, page, problems };
}

test('a stored archive is listed and its entries open in their viewers, with nothing refused', async () => {
  const { context, page, problems } = await showArchive(ARCHIVE);

  await page.getByText('5 file(s), 5 viewable').waitFor();
  expect(await page.locator('#arc ix-button').evaluateAll((buttons) => buttons.map((button) => button.id))).toEqual(['arc-view-0', 'arc-view-1', 'arc-view-2', 'arc-view-3', 'arc-view-4']);

  // Plain text shows as written.
  await view(page, 4);
  await expect.poll(() => page.locator('#entry .rk-text-row').allTextContents()).toEqual(['hello']);

  // The picture is decoded, shown at 1:1 and centred in its canvas; the wheel zooms it.
  await view(page, 3);
  const image = page.locator('#entry img');
  await image.waitFor({ state: 'visible' });
  const placed = await image.evaluate((element: HTMLImageElement) => {
    const canvas = element.parentElement!.getBoundingClientRect();
    const shown = element.getBoundingClientRect();
    return {
      natural: [element.naturalWidth, element.naturalHeight],
      size: [shown.width, shown.height],
      left: Math.round(shown.left - canvas.left - (canvas.width - shown.width) / 2),
      top: Math.round(shown.top - canvas.top - (canvas.height - shown.height) / 2),
    };
  });
  expect(placed).toEqual({ natural: [300, 200], size: [300, 200], left: 0, top: 0 });
  await image.hover();
  await page.mouse.wheel(0, -300);
  await expect.poll(() => image.evaluate((element) => element.getBoundingClientRect().width)).toBeGreaterThan(300);

  await view(page, 0);
  await page.getByText('This file cannot be shown: The image is damaged or in an unsupported format').waitFor();

  // The report's PNG picture loads under the policy; the GIF one never gets an address.
  await view(page, 2);
  await page.locator('#entry h1', { hasText: 'Cut list' }).waitFor();
  await expect.poll(() => page.locator('#entry img[alt="inline"]').evaluate((element: HTMLImageElement) => element.complete && element.naturalWidth)).toBe(4);
  expect(await page.locator('#entry img[alt="gif"]').getAttribute('src')).toBeNull();

  await view(page, 1);
  // The drawing viewer's module and worker arrive on demand and read the drawing.
  await page.locator('#entry', { hasText: 'Drag to pan, scroll to zoom' }).waitFor();
  await page.locator('#entry-layers', { hasText: 'Layers (1)' }).waitFor();
  expect(await page.locator('#entry canvas').count()).toBe(1);

  expect(problems).toEqual([]);
  await context.close();
}, 60_000);

const LOG_LINES = 300_000;
const SECTIONS = 2_000;
const LONG = zipSync({
  'huge.md': new TextEncoder().encode('x'.repeat(5 * 1024 * 1024)),
  'long.log': new TextEncoder().encode(Array.from({ length: LOG_LINES }, (_, n) => `line ${n}: cut P-${n % 97}\n`).join('')),
  'long.md': new TextEncoder().encode(Array.from({ length: SECTIONS }, (_, n) => `## Part ${n + 1}\n\n- 2 mm, **steel**\n\n`).join('')),
  'one-line.txt': new TextEncoder().encode('0123456789'.repeat(300_000)),
});

test('long texts open in pieces under the policy: only the rows in view are drawn, a report shows as it is read', async () => {
  const { context, page, problems } = await showArchive(LONG);
  const rows = page.locator('#entry .rk-text-row');

  await view(page, 1);
  await expect.poll(() => rows.first().textContent()).toBe('line 0: cut P-0');
  expect(await rows.count()).toBeLessThan(200);
  await page.locator('#entry .rk-text-doc').evaluate((scroller) => (scroller.scrollTop = scroller.scrollHeight));
  await expect.poll(() => rows.last().textContent()).toBe(`line ${LOG_LINES - 1}: cut P-${(LOG_LINES - 1) % 97}`);

  // One line of 3 MB: rows of a piece each, the ones after the first marked as going on.
  await view(page, 3);
  await expect.poll(() => rows.first().textContent()).toBe('0123456789'.repeat(205).slice(0, 2048));
  expect(await page.locator('#entry .rk-text-row--continued').count()).toBe((await rows.count()) - 1);

  await view(page, 2);
  await page.locator('#entry h2', { hasText: `Part ${SECTIONS}` }).waitFor({ state: 'attached' });
  await expect.poll(() => page.locator('#entry-pdf').evaluate((button) => button.hasAttribute('disabled'))).toBe(false);
  expect(await page.locator('#entry h2').count()).toBe(SECTIONS);

  await view(page, 0);
  await page.getByText('This file is 5.0 MB, more than the 4.0 MB that can be shown here. Download it to open it.').waitFor();
  expect(await page.locator('#entry-download').count()).toBe(1);

  expect(problems).toEqual([]);
  await context.close();
}, 60_000);
