// The drawing viewer in a real browser under the host's content-security policy: the library's
// worker parses the drawing, a filled shape in a true colour is drawn in exactly that colour,
// layers switch off and on, and drawings mounted one after another never exhaust WebGL.
import type { Page } from 'playwright-core';
import { expect, test } from 'vitest';
import { dxfBytes, solid, text } from '../dxfWriter';
import { servedHarness } from './buildKitHarness';

const served = servedHarness('drawing-page', { webgl: true });

const GREEN = 0x44cc00;
const DRAWING = dxfBytes({
  header: { ACADVER: [1, 'AC1018'], DWGCODEPAGE: [3, 'ANSI_936'] },
  layers: [{ name: 'FILL' }, { name: 'NOTES' }],
  entities: [
    solid('FILL', [[0, 0], [100, 0], [0, 100], [100, 100]], [[420, GREEN]]),
    text('NOTES', [10, 110], 5, '{{label}}'),
  ],
}, { label: new Uint8Array([0xd6, 0xd0, 0xce, 0xc4]) }, '\r\n');

type DrawingPage = { corvaneDrawing: { show(bytes: number[], key: string): void; compare(older: number[], newer: number[]): void; clear(): void } };

/** The colour of the canvas's centre pixel as shown on screen, as 0xRRGGBB. */
async function centrePixel(page: Page, viewer = '#drawing'): Promise<number> {
  const shot = await page.locator(`${viewer} canvas`).screenshot();
  return page.evaluate(async (png) => {
    const image = await createImageBitmap(new Blob([new Uint8Array(png)], { type: 'image/png' }));
    const canvas = new OffscreenCanvas(image.width, image.height);
    const context = canvas.getContext('2d')!;
    context.drawImage(image, 0, 0);
    const [r, g, b] = context.getImageData(image.width >> 1, image.height >> 1, 1, 1).data;
    return (r! << 16) | (g! << 8) | b!;
  }, [...shot]);
}

test('a drawing is drawn in its true colours, its layers switch, and many drawings fit in WebGL', async () => {
  const context = await served.browser.newContext();
  const page = await context.newPage();
  const problems: string[] = [];
  page.on('pageerror', (error) => problems.push(error.message));
  page.on('console', (message) => {
    if (/Content Security Policy|Refused to|WebGL|context lost/i.test(message.text()) && message.type() !== 'debug') problems.push(message.text());
  });
  await page.goto(served.url);
  await page.locator('body[data-ready="true"]').waitFor({ state: 'attached' });
  const show = (key: string) => page.evaluate(([bytes, k]) => (window as unknown as DrawingPage).corvaneDrawing.show(bytes as number[], k as string), [[...DRAWING], key] as const);

  await show('first');
  const layers = page.locator('#drawing-layers');
  await layers.waitFor();
  expect(await layers.textContent()).toContain('Layers (2)');
  await expect.poll(() => centrePixel(page)).toBe(GREEN);

  await layers.click();
  const fill = page.locator('#drawing input[data-layer="FILL"]');
  await fill.uncheck();
  await expect.poll(() => centrePixel(page)).not.toBe(GREEN);
  await fill.check();
  await expect.poll(() => centrePixel(page)).toBe(GREEN);

  // Far more drawings than the browser has contexts for, each one torn down for the next.
  for (let i = 0; i < 24; i++) {
    await show(`again-${i}`);
    await page.locator('#drawing-layers').waitFor();
  }
  await expect.poll(() => centrePixel(page)).toBe(GREEN);
  expect(await page.locator('#drawing canvas').count()).toBe(1);

  await page.evaluate(() => (window as unknown as DrawingPage).corvaneDrawing.clear());
  expect(problems).toEqual([]);
  await context.close();
}, 120_000);

test('a compare of two flat patterns draws the removed entity red and the added one green', async () => {
  const context = await served.browser.newContext();
  const page = await context.newPage();
  await page.goto(served.url);
  await page.locator('body[data-ready="true"]').waitFor({ state: 'attached' });
  const flat = (size: number) => dxfBytes({ layers: [{ name: 'CUT' }], entities: [solid('CUT', [[0, 0], [size, 0], [0, size], [size, size]])] });
  await page.evaluate(([older, newer]) => (window as unknown as DrawingPage).corvaneDrawing.compare(older!, newer!), [[...flat(100)], [...flat(100.001)]]);

  for (const side of ['left', 'right']) await page.locator(`#flats-${side}-layers`).waitFor();
  expect(await page.locator('#flats section').evaluateAll((sections) => sections.map((s) => [s.dataset.side, s.dataset.changedCount]))).toEqual([
    ['left', '1'],
    ['right', '1'],
  ]);
  await expect.poll(() => centrePixel(page, '#flats-left')).toBe(0xff7694);
  await expect.poll(() => centrePixel(page, '#flats-right')).toBe(0x44cc00);
  await page.locator('#flats-left-layers').click();
  expect(await page.locator('#flats-left .rk-dxf__swatch').count()).toBe(0);
  await context.close();
}, 120_000);
