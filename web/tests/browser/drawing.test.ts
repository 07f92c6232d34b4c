// The drawing viewer in a real browser under the host's content-security policy: the library's
// worker parses the drawing, a filled shape in a true colour is drawn in exactly that colour,
// layers switch off and on, and drawings mounted one after another never exhaust WebGL.
import type { Page } from 'playwright-core';
import { describe, expect, test } from 'vitest';
import { dxfBytes, insert, line, solid, text, type DxfPair } from '../dxfWriter';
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
  expect(await page.locator('#flats-left .rk-viewer__swatch').count()).toBe(0);
  await context.close();
}, 120_000);

test('a flat saved again with its handles numbered anew shows the one line added; a changed block shows as changed', async () => {
  const context = await served.browser.newContext();
  const page = await context.newPage();
  await page.goto(served.url);
  await page.locator('body[data-ready="true"]').waitFor({ state: 'attached' });
  const outline = [line('CUT', [0, 0], [100, 0]), line('CUT', [100, 0], [100, 50]), line('CUT', [100, 50], [0, 50]), line('CUT', [0, 50], [0, 0])];
  // Every entity with a handle and an owner, numbered from `first`.
  const handled = (entities: DxfPair[][], first: number) =>
    entities.map((entity, i): DxfPair[] => [entity[0]!, [5, (first + i).toString(16).toUpperCase()], [330, '1F'], ...entity.slice(1)]);
  const flat = (entities: DxfPair[][], hole: DxfPair[][] = [line('CUT', [40, 20], [60, 20])]) =>
    dxfBytes({ layers: [{ name: 'CUT' }], blocks: [{ name: 'HOLE', entities: hole }], entities });
  const compare = async (older: Uint8Array, newer: Uint8Array) => {
    await page.evaluate(([a, b]) => (window as unknown as DrawingPage).corvaneDrawing.compare(a!, b!), [[...older], [...newer]]);
    for (const side of ['left', 'right']) await page.locator(`#flats-${side}-layers`).waitFor();
  };
  const counts = () => page.locator('#flats section').evaluateAll((sections) => sections.map((s) => s.dataset.changedCount));

  const older = flat(handled([...outline, insert('CUT', 'HOLE', [0, 0])], 0x30));
  await compare(older, flat(handled([...outline, insert('CUT', 'HOLE', [0, 0]), line('CUT', [10, 10], [20, 10])], 0x2a0)));
  await expect.poll(counts).toEqual(['0', '1']);
  await compare(older, flat(handled([...outline, insert('CUT', 'HOLE', [0, 0])], 0x30), [line('CUT', [40, 25], [60, 25])]));
  await expect.poll(counts).toEqual(['1', '1']);
  expect(await page.locator('#flats .rk-sbs__note').count()).toBe(0);
  await context.close();
}, 120_000);

const BLUE = 0x2040ff;
/** A green square with a small blue one inside it, around the point (75, 75). */
const MARKED = dxfBytes({
  layers: [{ name: 'FILL' }, { name: 'MARK' }],
  entities: [
    solid('FILL', [[0, 0], [100, 0], [0, 100], [100, 100]], [[420, GREEN]]),
    solid('MARK', [[70, 70], [80, 70], [70, 80], [80, 80]], [[420, BLUE]]),
  ],
});

type Harness = DrawingPage['corvaneDrawing'] & {
  show(bytes: number[], key: string, options?: { width?: number; review?: boolean }): void;
  compare(older: number[], newer: number[], kind?: 'drawing' | 'flat'): void;
  pins: [number, number][];
  snapshotStats(index: number, colour: number): Promise<{ type: string; width: number; height: number; pin: number; coloured: number }>;
};
const harness = (page: Page) => page.evaluateHandle(() => (window as unknown as { corvaneDrawing: Harness }).corvaneDrawing);

async function openPage(): Promise<Page> {
  const context = await served.browser.newContext();
  const page = await context.newPage();
  await page.goto(served.url);
  await page.locator('body[data-ready="true"]').waitFor({ state: 'attached' });
  return page;
}

/** The page position of the centre of the blue mark as drawn in a viewer (pins hidden), or null when none shows. */
async function markAt(page: Page, viewer = '#drawing'): Promise<[number, number] | null> {
  const canvas = page.locator(`${viewer} canvas`);
  await page.locator(`${viewer} .rk-pins`).evaluateAll((layers) => layers.forEach((layer) => ((layer as HTMLElement).style.visibility = 'hidden')));
  const shot = await canvas.screenshot();
  await page.locator(`${viewer} .rk-pins`).evaluateAll((layers) => layers.forEach((layer) => ((layer as HTMLElement).style.visibility = '')));
  const box = (await canvas.boundingBox())!;
  const centre = await page.evaluate(
    async ([png, colour]) => {
      const image = await createImageBitmap(new Blob([new Uint8Array(png as number[])], { type: 'image/png' }));
      const canvas = new OffscreenCanvas(image.width, image.height);
      const context = canvas.getContext('2d')!;
      context.drawImage(image, 0, 0);
      const { data, width } = context.getImageData(0, 0, image.width, image.height);
      let [n, sx, sy] = [0, 0, 0];
      for (let i = 0; i < data.length; i += 4) {
        if (data[i] === (colour as number) >> 16 && data[i + 1] === (((colour as number) >> 8) & 0xff) && data[i + 2] === ((colour as number) & 0xff)) {
          n += 1;
          sx += ((i / 4) % width) + 0.5;
          sy += Math.floor(i / 4 / width) + 0.5;
        }
      }
      return n > 0 ? [sx / n, sy / n] : null;
    },
    [[...shot], BLUE] as const,
  );
  return centre && [box.x + centre[0], box.y + centre[1]];
}

const near = (a: readonly number[] | null, b: readonly number[] | null, within = 1.5) =>
  !!a && !!b && Math.abs(a[0]! - b[0]!) <= within && Math.abs(a[1]! - b[1]!) <= within;

async function drag(page: Page, from: readonly [number, number], by: readonly [number, number]) {
  await page.mouse.move(from[0], from[1]);
  await page.mouse.down();
  await page.mouse.move(from[0] + by[0], from[1] + by[1], { steps: 5 });
  await page.mouse.up();
}

async function click(page: Page, at: readonly [number, number], alt = false) {
  if (alt) await page.keyboard.down('Alt');
  await page.mouse.move(at[0], at[1]);
  await page.mouse.down();
  await page.mouse.up();
  if (alt) await page.keyboard.up('Alt');
}

/** The page position of the pin marker's tip. */
const pinTip = (page: Page) =>
  page.locator('#drawing .rk-pin').evaluate((pin): [number, number] => {
    const box = pin.getBoundingClientRect();
    return [box.left + box.width / 2, box.bottom];
  });

describe('review pins and snapshots of a drawing', () => {
  test('a pin goes where the click was in drawing units, stays on that point through pan and zoom, and its snapshot shows the drawing', async () => {
    const page = await openPage();
    const drawing = await harness(page);
    await drawing.evaluate((h, bytes) => h.show(bytes, 'pins', { review: true }), [...MARKED]);
    await page.locator('#drawing-layers').waitFor();
    await expect.poll(() => markAt(page)).not.toBeNull();
    const mark = (await markAt(page))!;

    await click(page, mark);
    expect(await drawing.evaluate((h) => h.pins.length)).toBe(0);
    await click(page, mark, true);
    const [placed] = await drawing.evaluate((h) => h.pins);
    expect(placed![0]).toBeCloseTo(75, 0);
    expect(placed![1]).toBeCloseTo(75, 0);
    await page.locator('#drawing .rk-pin--new').waitFor();
    expect(near(await pinTip(page), mark)).toBe(true);

    const shot = await drawing.evaluate((h) => h.snapshotStats(0, 0x44cc00));
    const canvasWidth = await page.locator('#drawing canvas').evaluate((canvas: HTMLCanvasElement) => canvas.width);
    expect(shot).toMatchObject({ type: 'image/png', width: canvasWidth });
    expect(shot.pin).toBeGreaterThan(100);
    expect(shot.coloured).toBeGreaterThan(10_000);

    // With the tool on, a drag pans and places nothing; the wheel zooms; the pin follows its point.
    await page.locator('#drawing-pin').click();
    expect(await page.locator('#drawing .rk-dxf__canvas').getAttribute('class')).toContain('rk-pin-mode');
    await drag(page, mark, [-60, 40]);
    await page.mouse.wheel(0, -400);
    await expect.poll(async () => near(await markAt(page), mark, 20)).toBe(false);
    await expect.poll(async () => near(await pinTip(page), await markAt(page))).toBe(true);
    expect(await drawing.evaluate((h) => h.pins.length)).toBe(1);
    await page.context().close();
  }, 120_000);

  test('a pan or a wheel turn keeps the drawing where the user left it through resizes, until Fit', async () => {
    const page = await openPage();
    const drawing = await harness(page);
    const canvas = page.locator('#drawing canvas');
    const canvasWidth = async () => (await canvas.boundingBox())?.width ?? 0;
    /** Where the mark is in a freshly opened drawing of the given box width. */
    const fittedAt = async (width: number) => {
      await drawing.evaluate((h, [bytes, w]) => h.show(bytes as number[], `fit-${w}`, { width: w as number }), [[...MARKED], width] as const);
      await page.locator('#drawing-layers').waitFor();
      await expect.poll(canvasWidth).toBeLessThan(width);
      await expect.poll(() => markAt(page)).not.toBeNull();
      return (await markAt(page))!;
    };
    const resize = async (width: number) => {
      await page.locator('#box').evaluate((element, w) => ((element as HTMLElement).style.width = `${w}px`), width);
      await expect.poll(canvasWidth).toBeLessThan(width);
      await expect.poll(canvasWidth).toBeGreaterThan(width - 10);
    };
    const narrow = await fittedAt(400);
    const wide = await fittedAt(640);

    const box = (await canvas.boundingBox())!;
    const centre: [number, number] = [box.x + box.width / 2, box.y + box.height / 2];
    // Untouched, a resize refits: the mark lands where a fresh drawing of that width has it.
    await resize(400);
    await expect.poll(async () => near(await markAt(page), narrow)).toBe(true);
    await page.locator('#drawing-fit').click();
    await resize(640);
    await expect.poll(async () => near(await markAt(page), wide)).toBe(true);

    const takes: [string, () => Promise<void>][] = [
      ['a pan', () => drag(page, [box.x + 100, box.y + 100], [50, 0])],
      ['a wheel turn', async () => {
        await page.mouse.move(...centre);
        await page.mouse.wheel(0, -200);
      }],
    ];
    for (const [what, take] of takes) {
      await take();
      await resize(400);
      expect(near(await markAt(page), narrow, 10), `the view after ${what} is refitted`).toBe(false);
      await page.locator('#drawing-fit').click();
      await resize(640);
      await expect.poll(async () => near(await markAt(page), wide)).toBe(true);
    }
    await page.context().close();
  }, 120_000);
});

test('two drawings in a compare follow each other while synced, and move alone once it is off', async () => {
  const page = await openPage();
  const drawing = await harness(page);
  // The newer drawing reaches further: only a joint frame shows the marks at one place on both sides.
  const wider = dxfBytes({
    layers: [{ name: 'FILL' }, { name: 'MARK' }],
    entities: [
      solid('FILL', [[0, 0], [160, 0], [0, 100], [160, 100]], [[420, GREEN]]),
      solid('MARK', [[70, 70], [80, 70], [70, 80], [80, 80]], [[420, BLUE]]),
    ],
  });
  await drawing.evaluate((h, [older, newer]) => h.compare(older!, newer!, 'drawing'), [[...MARKED], [...wider]]);
  for (const side of ['left', 'right']) await page.locator(`#pair-${side}-layers`).waitFor();
  await page.locator('#pair-sync').waitFor();

  /** The marks' positions, each relative to its own canvas. */
  const marks = async () => {
    const out: [number, number][] = [];
    for (const side of ['left', 'right']) {
      const at = await markAt(page, `#pair-${side}`);
      const box = (await page.locator(`#pair-${side} canvas`).boundingBox())!;
      out.push(at ? [at[0] - box.x, at[1] - box.y] : [Number.NaN, Number.NaN]);
    }
    return out;
  };
  const together = async () => {
    const [left, right] = await marks();
    return near(left!, right!);
  };
  await expect.poll(together).toBe(true);

  const leftBox = (await page.locator('#pair-left canvas').boundingBox())!;
  const rightBox = (await page.locator('#pair-right canvas').boundingBox())!;
  await drag(page, [leftBox.x + 50, leftBox.y + 50], [40, 30]);
  await expect.poll(together).toBe(true);
  await page.mouse.move(rightBox.x + rightBox.width / 2, rightBox.y + rightBox.height / 2);
  await page.mouse.wheel(0, -300);
  await expect.poll(together).toBe(true);

  await page.locator('#pair-sync').click();
  const [, rightBefore] = await marks();
  await drag(page, [leftBox.x + 50, leftBox.y + 50], [-60, 0]);
  await expect.poll(together).toBe(false);
  const [, rightAfter] = await marks();
  expect(near(rightBefore!, rightAfter!)).toBe(true);
  await page.context().close();
}, 120_000);
