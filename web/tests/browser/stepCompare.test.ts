// The model compare in a real browser under the host's content-security policy, WebGL drawn by
// SwiftShader: both versions are read by the real STEP worker and compared in the real mesh
// compare worker, the changed faces are drawn in colour (read back from screenshots), Sync views
// couples the cameras, and leaving the view ends the compare's worker.
import type { BrowserContext, Page } from 'playwright-core';
import { afterEach, describe, expect, test } from 'vitest';
import { PLATE, PLATE_DRILLED, stepBytes } from '../stepFixtures';
import { boxSolid, type StepModel } from '../stepWriter';
import { openHarness, servedHarness } from './buildKitHarness';
import type { PixelStats, WorkerNote } from './step-compare-page/main';

const served = servedHarness('step-compare-page', { webgl: true });

interface Harness {
  show(left: number[] | null, right: number[] | null): void;
  unmount(): void;
  pixelStats(png: number[]): Promise<PixelStats>;
  workers: WorkerNote[];
}

let context: BrowserContext | undefined;
let problems: string[] = [];
afterEach(async () => {
  await context?.close();
  context = undefined;
  expect(problems).toEqual([]);
});

const bytes = (model: StepModel) => [...stepBytes(model)];
const LARGE_SHEET: StepModel = { solids: [boxSolid([1000, 1000, 3])] };

async function open(older: StepModel, newer: StepModel): Promise<Page> {
  let page: Page;
  ({ context, page, problems } = await openHarness(served, { viewport: { width: 1280, height: 900 }, reducedMotion: 'reduce' }));
  await page.evaluate(([left, right]) => (window as unknown as { corvaneCompare: Harness }).corvaneCompare.show(left!, right!), [bytes(older), bytes(newer)]);
  return page;
}

const workers = (page: Page) => page.evaluate(() => (window as unknown as { corvaneCompare: Harness }).corvaneCompare.workers.map((note) => ({ ...note })));

/** What a side's canvas shows now. */
async function seen(page: Page, side: 'left' | 'right'): Promise<PixelStats> {
  const png = await page.locator(`#cmp-${side} .rk-viewer__canvas canvas`).screenshot();
  return page.evaluate((data) => (window as unknown as { corvaneCompare: Harness }).corvaneCompare.pixelStats(data), [...png]);
}

/** Both sides have drawn their models. */
async function compared(page: Page) {
  await page.locator('#cmp-left .rk-viewer__info').waitFor({ timeout: 60_000 });
  await page.locator('#cmp-right .rk-viewer__info').waitFor();
}

describe('comparing a plate with the plate drilled through', () => {
  test('draws both versions with their changed faces coloured and their numbers', async () => {
    const page = await open(PLATE, PLATE_DRILLED);
    await compared(page);
    expect(await page.locator('#cmp-state').textContent()).toBe('Changed');
    const side = (name: string) => page.locator(`[data-side="${name}"]`);
    expect([await side('left').getAttribute('data-changed-faces'), await side('left').getAttribute('data-faces')]).toEqual(['2', '6']);
    expect([await side('right').getAttribute('data-changed-faces'), await side('right').getAttribute('data-faces')]).toEqual(['4', '10']);
    expect(await side('left').textContent()).toContain('Volume about 18 cm³ · 100 × 60 × 3 mm');
    expect(await side('right').textContent()).toContain('Volume about 16.8 cm³ · 100 × 60 × 3 mm');
    expect(await page.getByText("The shape didn't change").count()).toBe(0);

    // The older plate's top, seen from above at an angle, is all alarm colour; on the newer
    // plate only the hole's walls are coloured, and its top stays neutral.
    const [older, newer] = [await seen(page, 'left'), await seen(page, 'right')];
    expect(older.red).toBeGreaterThan(older.covered * 0.3);
    expect(older.green).toBe(0);
    expect(newer.green).toBeGreaterThan(100);
    expect(newer.green).toBeLessThan(newer.covered * 0.2);
    expect(newer.red).toBe(0);
    expect((await workers(page)).filter((note) => note.name === 'mesh-compare')).toEqual([{ name: 'mesh-compare', answered: true, terminated: true }]);
  });

  test('Sync views couples the cameras on the joint frame, and switched off lets them go apart', async () => {
    const page = await open(PLATE, PLATE_DRILLED);
    await compared(page);
    const aspect = ({ width, height }: PixelStats) => width / height;

    await page.locator('#cmp-left-top').click();
    // Both look down on the 100 × 60 plate, at one size.
    const [left, right] = [await seen(page, 'left'), await seen(page, 'right')];
    for (const view of [left, right]) expect(aspect(view)).toBeCloseTo(100 / 60, 1);
    expect(Math.abs(left.width - right.width)).toBeLessThanOrEqual(3);

    await page.locator('#cmp-sync').click();
    await page.locator('#cmp-left-front').click();
    expect(aspect(await seen(page, 'left'))).toBeGreaterThan(10);
    expect(aspect(await seen(page, 'right'))).toBeCloseTo(100 / 60, 1);
  });
});

test('leaving the view while it compares ends the compare worker before it answers', async () => {
  // Moved by less than the tolerance, every face of the large sheet is sampled all over: millions of surface queries.
  const page = await open(LARGE_SHEET, { solids: [boxSolid([1000, 1000, 3], [0.01, 0, 0])] });
  await page.getByText('Comparing the two versions…').first().waitFor();
  await expect.poll(async () => (await workers(page)).some((note) => note.name === 'mesh-compare'), { timeout: 120_000, interval: 20 }).toBe(true);
  await page.evaluate(() => (window as unknown as { corvaneCompare: Harness }).corvaneCompare.unmount());
  expect((await workers(page)).filter((note) => note.name === 'mesh-compare')).toEqual([{ name: 'mesh-compare', answered: false, terminated: true }]);
}, 180_000);
