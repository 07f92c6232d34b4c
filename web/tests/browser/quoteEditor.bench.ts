// Times, in Chromium, an edit of the quotation editor from the key that commits it to the first
// frame painted after the shown document was rendered anew (the hidden one catches up after that
// frame), on the client sheet and on the cost sheet, for quotations of 10, 200 and 1,000 lines;
// and, beside it, the engine's preview of the same document in the page, sanitising each of its
// documents, and their sizes. Reports only:
//
//   cd web && npx tsx tests/browser/quoteEditor.bench.ts [--runs N]
//
// tests/e2e/quoteEditor.bench.ts times the same edits in the real window.
import type { Page } from 'playwright-core';
import { armEditClock, documentOf, median, quantities, runsOf, SIZES, type Sheet } from '../editBench';
import { buildHarness } from './buildKitHarness';
import { launchChromium } from './chromium';
import { serveDist } from './serveDist';

const RUNS = runsOf(process.argv);

/** Milliseconds from the Enter that commits a new quantity on a sheet to the frame after that sheet changed. */
async function timeEdit(page: Page, sheet: Sheet, quantity: number): Promise<number> {
  await page.locator(`#qe-tab-${sheet}`).click();
  const cell = page.locator(`#qe-doc-${sheet} [data-f="draft.items.0.quantity"]`).first();
  await cell.click();
  const input = page.locator(`#qe-doc-${sheet} #qe-inline`);
  await input.waitFor();
  await input.fill(String(quantity));
  await page.evaluate(armEditClock, sheet);
  // At a thousand lines a commit of the whole document can hold the page for many seconds.
  await input.press('Enter', { timeout: 300_000 });
  return page.evaluate(() => (window as unknown as { qeBench: Promise<number> }).qeBench);
}

interface PreviewTimes {
  ms: number;
  sanitizeClient: number;
  sanitizeInternal: number;
  client: number;
  internal: number;
}

/** The engine's interactive preview of the document in the page, sanitising its two documents, and their sizes. */
function enginePreview(page: Page, doc: object): Promise<PreviewTimes> {
  return page.evaluate(
    (text) => (window as unknown as { qeHarness: { preview(text: string): Promise<PreviewTimes> } }).qeHarness.preview(text),
    JSON.stringify(doc),
  );
}

const harness = await buildHarness('quote-editor-page');
const site = await serveDist(harness.dir);
const browser = await launchChromium();
try {
  console.log(`quotation editor: commit → the edited sheet repainted, in Chromium, median of ${RUNS} edits per sheet`);
  console.log('(engine: its preview alone; sanitise: the client and the internal document, each alone)');
  console.log(`${'lines'.padStart(6)} ${'client edit ms'.padStart(15)} ${'cost sheet edit ms'.padStart(19)} ${'engine ms'.padStart(10)} ${'sanitise ms'.padStart(16)} ${'client KB'.padStart(10)} ${'internal KB'.padStart(12)}`);
  for (const lines of SIZES) {
    const page = await browser.newPage({ viewport: { width: 1280, height: 900 } });
    await page.goto(site.url);
    await page.locator('body[data-ready="true"]').waitFor({ state: 'attached' });
    const doc = documentOf(lines);
    await page.evaluate((text) => (window as unknown as { qeHarness: { open(text: string): Promise<void> } }).qeHarness.open(text), JSON.stringify(doc));
    await page.locator('#qe-doc-client [data-f="draft.items.0.quantity"]').waitFor({ timeout: 120_000 });
    const edits: Record<Sheet, number[]> = { client: [], internal: [] };
    const quantity = quantities();
    for (const sheet of ['client', 'internal'] as const) {
      for (let run = 0; run < RUNS; run += 1) {
        edits[sheet].push(await timeEdit(page, sheet, quantity.next().value));
        // The hidden sheet catches up after the frame; the next edit starts from a settled page.
        await page.waitForTimeout(lines * 8 + 200);
      }
    }
    const engine = await enginePreview(page, doc);
    console.log(
      `${String(lines).padStart(6)} ${median(edits.client).toFixed(1).padStart(15)} ${median(edits.internal).toFixed(1).padStart(19)} ${engine.ms.toFixed(1).padStart(10)} ` +
        `${`${engine.sanitizeClient.toFixed(1)} / ${engine.sanitizeInternal.toFixed(1)}`.padStart(16)} ` +
        `${(engine.client / 1024).toFixed(0).padStart(10)} ${(engine.internal / 1024).toFixed(0).padStart(12)}`,
    );
    await page.close();
  }
} finally {
  await browser.close();
  await site.close();
  harness.remove();
}
