// Hostile and huge files among jobs' outputs, in chromium against the stand-in and the app served
// from dist: each one ends within a few seconds with the failure of its screen, and the page
// answers all the while.
import type { Page } from 'playwright-core';
import { expect, test } from 'vitest';
import type { Standin } from '../../standin/server';
import { dxfText, line } from '../dxfWriter';
import { polygonPrism, stepFile } from '../stepWriter';
import { appWithStandin, openSignedIn } from './standinRoute';

const lines = (...values: (string | number)[]) => values.join('\n') + '\n';
const entity = (...pairs: (string | number)[]) => lines(0, 'SECTION', 2, 'ENTITIES', 0, ...pairs, 0, 'ENDSEC', 0, 'EOF');

const DRAWINGS: Record<string, string> = {
  // The 71 bytes that took the window's web process to 17.9 GB.
  'arc.dxf': entity('ARC', 10, 0, 20, 0, 40, 1, 50, 0, 51, '1e308'),
  'ellipse.dxf': entity('ELLIPSE', 10, 0, 20, 0, 11, 10, 21, 0, 40, 0.5, 41, 0, 42, '1e300'),
  'polyline.dxf': entity('LWPOLYLINE', 90, 2_000_000_000, 10, 0, 20, 0, 10, 1, 20, 1),
  'plan.dxf': dxfText({ layers: [{ name: 'CUT' }], entities: [line('CUT', [0, 0], [100, 50])] }),
};

// A quotation of 10,000 cabinets: seconds of the engine on the page's thread.
const CABINET = { name: 'Cabinet', spec: '600×400', quantity: 1, sheet_parts: [{ name: 'Body', material: 'Q235', thickness_mm: 1.5, length_mm: 900, width_mm: 600, qty: 1 }], processes: [{ process: 'Welding', hours: 1 }] };
const HUGE_QUOTATION = JSON.stringify({ number: 'QT-1', locale: 'en', draft: { items: Array.from({ length: 10_000 }, () => CABINET) }, pricing: {} });

// A prism of 4,000 faces: well over a minute of the STEP reader.
const PRISM = stepFile({ name: 'prism', solids: [polygonPrism(4_000, 100, 10)] });

/** A succeeded job of the user's with the given outputs. */
function seedOutputs(standin: Standin, owner: string, job: Record<string, unknown>, outputs: Record<string, string>): string {
  const id = standin.seed('jobs', { owner_id: owner, status: 'succeeded', ...job })[0]!.id as string;
  for (const [name, text] of Object.entries(outputs)) {
    const path = `${id}/output/${name}`;
    standin.storage.put('job-artifacts', path, text);
    standin.seed('job_artifacts', { job_id: id, kind: 'output', name, storage_path: path, size_bytes: Buffer.byteLength(text) });
  }
  return id;
}

let drawingsId = '';
let quotationId = '';
let modelId = '';
const app = appWithStandin((standin) => {
  const userId = standin.createUser({ email: 'ada@example.test', password: 'ada-password' }).id;
  standin.seed('builtin_agents', { id: 'fennick', name: { 'zh-CN': '建模', en: 'Models' }, efforts: ['high'], default_effort: 'high', input_extensions: ['.dxf'] });
  standin.seed('builtin_agents', { id: 'tavelo', name: { 'zh-CN': '报价', en: 'Quotations' }, efforts: ['high'], default_effort: 'high', input_extensions: ['.pdf'] });
  drawingsId = seedOutputs(standin, userId, { title: 'Brackets', builtin_agent: 'fennick' }, DRAWINGS);
  modelId = seedOutputs(standin, userId, { title: 'Prism', builtin_agent: 'fennick' }, { 'prism.step': PRISM });
  quotationId = seedOutputs(standin, userId, { title: 'Cabinets', builtin_agent: 'tavelo', last_revision_no: 0 }, { 'quotation.json': HUGE_QUOTATION });
}, { webgl: true });

const artifactId = (name: string) => app.standin.db.rows('job_artifacts').find((row) => row.name === name)!.id as string;

/**
 * Starts timing the page's own tasks; the function returned gives the longest the page went
 * without running one since, the time it would not answer the user.
 */
async function watchStalls(page: Page): Promise<() => Promise<number>> {
  await page.evaluate(() => {
    const watch = { last: performance.now(), longest: 0 };
    setInterval(() => {
      const now = performance.now();
      watch.longest = Math.max(watch.longest, now - watch.last);
      watch.last = now;
    }, 20);
    Object.assign(window, { stallWatch: watch });
  });
  return () => page.evaluate(() => (window as unknown as { stallWatch: { longest: number } }).stallWatch.longest);
}

/**
 * Opens the job's page signed in and walks `road` on it; the page must then have gone no longer
 * than 1.5 s without answering, and have raised no error.
 */
async function onJobPage(id: string, road: (page: Page) => Promise<void>): Promise<void> {
  const { context, page, problems } = await openSignedIn(app);
  try {
    await page.goto(`${app.url}#/jobs/${id}`);
    const longestStall = await watchStalls(page);
    await road(page);
    expect(await longestStall()).toBeLessThan(1_500);
    expect(problems).toEqual([]);
  } finally {
    await context.close();
  }
}

test('each hostile drawing ends with its refusal within seconds, the page answering, all in one drawing worker', async () => {
  await onJobPage(drawingsId, async (page) => {
    const drawingWorkers: string[] = [];
    page.on('worker', (worker) => /dxf\.worker/.test(worker.url()) && drawingWorkers.push(worker.url()));
    const refusals = [
      ['arc.dxf', 'This file cannot be shown: The ARC on line 16 holds 1e308 in group 51, beyond what any drawing holds.'],
      ['ellipse.dxf', 'This file cannot be shown: The ELLIPSE on line 20 holds 1e300 in group 42, beyond what any drawing holds.'],
      ['polyline.dxf', 'counts 2000000000 items, more than follow it.'],
    ];
    for (const [name, refusal] of refusals) {
      const id = artifactId(name!);
      await page.locator(`#view-${id}`).click();
      await page.locator(`#viewer-${id} .rk-viewer__overlay`, { hasText: refusal }).waitFor({ timeout: 5_000 });
    }
    const plan = artifactId('plan.dxf');
    await page.locator(`#view-${plan}`).click();
    await page.locator(`#viewer-${plan}-layers`, { hasText: 'Layers (1)' }).waitFor();
    expect(drawingWorkers).toHaveLength(1);
  });
}, 90_000);

test('a quotation too large to price here is refused with its size and the limit, the page answering', async () => {
  await onJobPage(quotationId, async (page) => {
    await page.locator('#quotation-edit:not([disabled])').click();
    await page.locator('#quote-editor', { hasText: 'This quotation has 30,000 rows in all (items and their lines, notes and price list entries); at most 10,000 can be priced here' }).waitFor({ timeout: 10_000 });
  });
}, 90_000);

test('a model read for long shows the time it has taken, and Stop ends its worker', async () => {
  await onJobPage(modelId, async (page) => {
    const id = artifactId('prism.step');
    const stepWorker = page.waitForEvent('worker', { predicate: (worker) => /step\.worker/.test(worker.url()) });
    await page.locator(`#view-${id}`).click();
    const ended = (await stepWorker).waitForEvent('close');
    const elapsed = page.locator(`#viewer-${id}-elapsed`);
    await expect.poll(() => elapsed.innerText(), { timeout: 20_000 }).toMatch(/^[1-9]\d* s, at most 120 s$/);
    await page.locator(`#viewer-${id}-stop`).click();
    await page.locator(`#viewer-${id} .rk-viewer__overlay`, { hasText: 'This file cannot be shown: Reading was stopped.' }).waitFor({ timeout: 5_000 });
    await ended;
  });
}, 90_000);
