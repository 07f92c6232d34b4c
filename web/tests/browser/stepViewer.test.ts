// The model viewer and the image viewer's review tools in a real browser under the host's
// content-security policy, WebGL drawn by SwiftShader: models read by the real STEP worker are
// drawn (their pixels read back from snapshots), the fixed views move both coupled cameras, and
// pins are placed by short clicks only.
import type { BrowserContext, Page } from 'playwright-core';
import { afterEach, describe, expect, test } from 'vitest';
import type { CameraView } from '../../src/viewers/step/stepCamera';
import { BOX, COLOURED_BOX, GARBAGE, LONG_PART, PLATE_WITH_HOLE, stepBytes } from '../stepFixtures';
import { openHarness, servedHarness } from './buildKitHarness';
import { png } from './pngImage';
import type { Scenario, SnapshotStats } from './step-page/main';

const served = servedHarness('step-page', { webgl: true });

interface Harness {
  show(scenario: Scenario): void;
  snapshotStats(index: number): Promise<SnapshotStats>;
  pins: { point: [number, number] }[];
  snapshotCount(): number;
}

let context: BrowserContext | undefined;
let problems: string[] = [];
afterEach(async () => {
  await context?.close();
  context = undefined;
  expect(problems).toEqual([]);
});

async function open(scenario: Scenario, options: { reducedMotion?: 'reduce' } = {}): Promise<Page> {
  let page: Page;
  ({ context, page, problems } = await openHarness(served, { viewport: { width: 1280, height: 900 }, reducedMotion: options.reducedMotion ?? 'no-preference' }));
  await page.evaluate((s) => (window as unknown as { corvaneStep: Harness }).corvaneStep.show(s), scenario);
  return page;
}

const stats = (page: Page, index: number) => page.evaluate((i) => (window as unknown as { corvaneStep: Harness }).corvaneStep.snapshotStats(i), index);
const snapshotCount = (page: Page) => page.evaluate(() => (window as unknown as { corvaneStep: Harness }).corvaneStep.snapshotCount());
const cameraOf = async (page: Page, id: string): Promise<CameraView | null> => {
  const text = await page.locator(`#${id}`).getAttribute('data-camera');
  return text ? (JSON.parse(text) as CameraView) : null;
};
const bytes = (model: Parameters<typeof stepBytes>[0]) => [...stepBytes(model)];
const settled = (page: Page, id: string) =>
  expect.poll(() => page.locator(`#${id} .rk-viewer__canvas`).getAttribute('data-animating'), { timeout: 10_000 }).toBeNull();

/** Both coupled views have their model. */
async function loaded(page: Page) {
  await page.locator('#left .rk-viewer__info').waitFor();
  await page.locator('#right .rk-viewer__info').waitFor();
}

/** Takes a snapshot through the viewer's Comment button and reads it back. */
async function commentSnapshot(page: Page, id: string): Promise<SnapshotStats> {
  const before = await snapshotCount(page);
  await page.locator(`#${id}-comment`).click();
  await expect.poll(() => snapshotCount(page)).toBe(before + 1);
  return stats(page, before);
}

describe('a model opened as a file', () => {
  test('is read in the worker, drawn, described, and its snapshot is a PNG of the view; edges go at once', async () => {
    const page = await open({ kind: 'file', name: 'parts/PLATE.STEP', bytes: bytes(PLATE_WITH_HOLE) });
    await page.getByText('Size 100 × 50 × 3 mm · 1 part(s) · 32 triangles').waitFor();
    const canvas = await page.locator('#one canvas').evaluate((element: HTMLCanvasElement) => [element.width, element.height]);

    const shown = await commentSnapshot(page, 'one');
    expect(shown).toMatchObject({ type: 'image/png', width: canvas[0], height: canvas[1] });
    // The plate covers a good part of the view, leaves the background around it clear, and its
    // centre is the hole: the background shows through.
    expect(shown.covered).toBeGreaterThan(shown.width * shown.height * 0.1);
    expect(shown.covered).toBeLessThan(shown.width * shown.height * 0.8);
    expect(shown.centre[3]).toBe(0);
    expect(shown.dark).toBeGreaterThan(200);

    await page.locator('#one-edges').click();
    const plain = await commentSnapshot(page, 'one');
    expect(plain.dark).toBeLessThan(shown.dark / 10);
    expect(plain.covered).toBeGreaterThan(shown.covered * 0.9);
  });

  test('alone in a tall, narrow view, a long part fits inside it in every fixed view', async () => {
    const page = await open({ kind: 'file', name: 'rail.step', bytes: bytes(LONG_PART), narrow: true });
    await page.locator('#one .rk-viewer__info').waitFor();
    for (const view of ['fit', 'front', 'top', 'right']) {
      // The narrow toolbar wraps its buttons over one another: they are pressed as a script would.
      await page.locator(`#one-${view}`).dispatchEvent('click');
      await settled(page, 'one');
      const shown = await commentSnapshot(page, 'one');
      expect(shown.height, view).toBeGreaterThan(shown.width);
      // Background on both sides: the part is not cut off at the canvas's edges.
      expect(shown.columns, view).toBeLessThan(shown.width * 0.98);
      expect(shown.covered, view).toBeGreaterThan(0);
    }
  });

  test('draws its own colours: the model colour, and a red face in red', async () => {
    const page = await open({ kind: 'file', name: 'box.stp', bytes: bytes(BOX) });
    await page.getByText('Size 40 × 20 × 10 mm · 1 part(s) · 12 triangles').waitFor();
    await page.locator('#one-top').click();
    await settled(page, 'one');
    const [r, g, b] = (await commentSnapshot(page, 'one')).centre;
    // #B7C3CF, lit: bluish grey.
    expect(b!).toBeGreaterThan(r! + 5);
    expect(Math.abs(r! - g!)).toBeLessThan(40);

    await page.evaluate((s) => (window as unknown as { corvaneStep: Harness }).corvaneStep.show(s), { kind: 'file', name: 'box.stp', bytes: bytes(COLOURED_BOX) } as Scenario);
    await page.getByText('Size 40 × 20 × 10 mm').waitFor();
    await page.locator('#one-top').click();
    await settled(page, 'one');
    const [red, green, blue] = (await commentSnapshot(page, 'one')).centre;
    expect(red!).toBeGreaterThan(150);
    expect(green!).toBeLessThan(60);
    expect(blue!).toBeLessThan(60);
  });

  test('that is no STEP file says so', async () => {
    const page = await open({ kind: 'file', name: 'broken.step', bytes: [...GARBAGE] });
    await page.getByText('This file cannot be shown: The STEP file could not be read.').waitFor();
    expect(await page.locator('#one-comment').count()).toBe(0);
  });
});

describe('two coupled model views of different heights', () => {
  test('a fixed view on either side moves both cameras, and both show the model at one size', async () => {
    const page = await open({ kind: 'pair', left: bytes(BOX), right: bytes(BOX) });
    await loaded(page);
    const heights = await page.locator('.rk-viewer__canvas').evaluateAll((elements) => elements.map((element) => element.clientHeight));
    expect(heights).toEqual([418, 278]);

    const rightReported = await page.locator('#right').getAttribute('data-camera');
    await page.locator('#left-top').click();
    expect(await page.locator('#left .rk-viewer__canvas').getAttribute('data-animating')).toBe('true');
    await settled(page, 'left');
    const left = (await cameraOf(page, 'left'))!;
    expect(left.position[2]).toBeGreaterThan(left.target[2]);
    expect(Math.abs(left.position[0] - left.target[0])).toBeLessThan(1e-6);
    // The right side took the view without sending it back.
    expect(await page.locator('#right').getAttribute('data-camera')).toBe(rightReported);
    // Both look down on the 40 × 20 box, at one size.
    const sizes = [await commentSnapshot(page, 'left'), await commentSnapshot(page, 'right')];
    for (const seen of sizes) expect(seen.columns / seen.rows).toBeCloseTo(2, 1);
    expect(Math.abs(sizes[0]!.columns - sizes[1]!.columns)).toBeLessThanOrEqual(3);
    expect(Math.abs(sizes[0]!.rows - sizes[1]!.rows)).toBeLessThanOrEqual(3);

    await page.locator('#right-front').click();
    await settled(page, 'right');
    const front = (await cameraOf(page, 'right'))!;
    expect(front.position[1]).toBeLessThan(front.target[1]);
    // The left side follows: both see the 40 × 10 front of the box, at one size.
    const fronts = [await commentSnapshot(page, 'left'), await commentSnapshot(page, 'right')];
    for (const seen of fronts) expect(seen.columns / seen.rows).toBeGreaterThan(3);
    expect(Math.abs(fronts[0]!.columns - fronts[1]!.columns)).toBeLessThanOrEqual(3);
    expect(Math.abs(fronts[0]!.rows - fronts[1]!.rows)).toBeLessThanOrEqual(3);
  });

  test('under reduced motion the views jump without animating', async () => {
    const page = await open({ kind: 'pair', left: bytes(BOX), right: bytes(BOX) }, { reducedMotion: 'reduce' });
    await loaded(page);
    await page.locator('#left-right').click();
    expect(await page.locator('#left .rk-viewer__canvas').getAttribute('data-animating')).toBeNull();
    const camera = (await cameraOf(page, 'left'))!;
    expect(camera.position[0]).toBeGreaterThan(camera.target[0]);
    expect(Math.abs(camera.position[1] - camera.target[1])).toBeLessThan(1e-6);
  });
});

describe('review pins on coupled images', () => {
  const IMAGE = [...png(300, 200)];

  /** The client position of an image pixel of the left viewer. */
  async function pixelAt(page: Page, [x, y]: [number, number]): Promise<[number, number]> {
    return page.locator('#img-left img').evaluate((image: HTMLImageElement, [px, py]) => {
      const box = image.getBoundingClientRect();
      return [box.left + (px * box.width) / image.naturalWidth, box.top + (py * box.height) / image.naturalHeight] as [number, number];
    }, [x, y] as const);
  }
  const pinsOf = (page: Page) => page.evaluate(() => (window as unknown as { corvaneStep: Harness }).corvaneStep.pins.map((pin) => pin.point));
  const imageLeft = (page: Page, id: string) => page.locator(`#${id} img`).evaluate((image) => image.getBoundingClientRect().left);

  async function press(page: Page, from: [number, number], by: [number, number], alt = false) {
    if (alt) await page.keyboard.down('Alt');
    await page.mouse.move(...from);
    await page.mouse.down();
    await page.mouse.move(from[0] + by[0], from[1] + by[1], { steps: 3 });
    await page.mouse.up();
    if (alt) await page.keyboard.up('Alt');
  }

  test('a short click with the pin tool places a pin, a drag pans both images and places none', async () => {
    const page = await open({ kind: 'images', bytes: IMAGE });
    await page.locator('#img-left img').waitFor({ state: 'visible' });
    await page.locator('#img-right img').waitFor({ state: 'visible' });
    expect(await page.locator('#img-left .rk-pin').count()).toBe(1);

    await page.locator('#img-left-pin').click();
    expect(await page.locator('#img-left-pin').getAttribute('aria-pressed')).toBe('true');
    expect(await page.locator('#img-left .rk-image-view').getAttribute('class')).toContain('rk-pin-mode');

    await press(page, await pixelAt(page, [100, 50]), [3, 0]);
    const [placed] = await pinsOf(page);
    expect(placed![0]).toBeCloseTo(103, 0);
    expect(placed![1]).toBeCloseTo(50, 0);
    const pending = page.locator('#img-left .rk-pin--new');
    await pending.waitFor();
    expect(await pending.locator('path').getAttribute('stroke-dasharray')).toBeTruthy();

    const shot = await stats(page, 0);
    expect(shot.type).toBe('image/png');
    expect(shot.pin).toBeGreaterThan(100);

    const before = [await imageLeft(page, 'img-left'), await imageLeft(page, 'img-right')];
    await press(page, await pixelAt(page, [150, 100]), [5, 0]);
    expect(await pinsOf(page)).toHaveLength(1);
    await expect.poll(() => imageLeft(page, 'img-left')).toBeCloseTo(before[0]! + 5, 0);
    await expect.poll(() => imageLeft(page, 'img-right')).toBeCloseTo(before[1]! + 5, 0);
  });

  test('Alt+click places a pin without the tool; a click outside the image places none', async () => {
    const page = await open({ kind: 'images', bytes: IMAGE });
    await page.locator('#img-left img').waitFor({ state: 'visible' });
    await press(page, await pixelAt(page, [20, 30]), [0, 0], true);
    await press(page, await pixelAt(page, [-20, 30]), [0, 0], true);
    await press(page, await pixelAt(page, [40, 30]), [0, 0]);
    const placed = await pinsOf(page);
    expect(placed).toHaveLength(1);
    expect(placed[0]![0]).toBeCloseTo(20, 0);
    expect(placed[0]![1]).toBeCloseTo(30, 0);
  });
});
