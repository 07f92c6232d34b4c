// Times, in Chromium, an edit of the quotation editor from the key that commits it to the first
// frame painted after the shown document was rendered anew (the hidden one catches up after that
// frame), on the client sheet and on the cost sheet, for quotations of 10, 200 and 1,000 lines;
// and, beside it, the engine's preview of the same document in the page, sanitising each of its
// documents, and their sizes. Reports only:
//
//   cd web && npx tsx tests/browser/quoteEditor.bench.ts [--runs N]
import type { Page } from 'playwright-core';
import { benchQuotation } from '../../../quote/tools/benchQuotation.mjs';
import { buildHarness } from './buildKitHarness';
import { launchChromium } from './chromium';
import { serveDist } from './serveDist';

const SIZES = [10, 200, 1000];
const runsAt = process.argv.indexOf('--runs');
const RUNS = runsAt > 0 ? Math.max(1, Number(process.argv[runsAt + 1]) || 1) : 5;

const documentOf = (lines: number) => ({ ...benchQuotation(lines), pricing: {} });

type Sheet = 'client' | 'internal';

/** Milliseconds from the Enter that commits a new quantity on a sheet to the frame after that sheet changed. */
async function timeEdit(page: Page, sheet: Sheet, quantity: number): Promise<number> {
  await page.locator(`#qe-tab-${sheet}`).click();
  const cell = page.locator(`#qe-doc-${sheet} [data-f="draft.items.0.quantity"]`).first();
  await cell.click();
  const input = page.locator(`#qe-doc-${sheet} #qe-inline`);
  await input.waitFor();
  await input.fill(String(quantity));
  await page.evaluate((shown) => {
    const hosts = [document.querySelector(`#qe-doc-${shown} .rk-shadow-doc > div`)!.shadowRoot!];
    const w = window as unknown as { qeBench: Promise<number> };
    w.qeBench = new Promise((resolve) => {
      let start = 0;
      const left = new Set(hosts);
      window.addEventListener('keydown', (event) => {
        if (event.key === 'Enter') start = performance.now();
      }, { capture: true, once: true });
      for (const host of hosts) {
        const observer = new MutationObserver(() => {
          observer.disconnect();
          left.delete(host);
          // The frame that paints the new documents, then a task after its paint.
          if (left.size === 0) requestAnimationFrame(() => setTimeout(() => resolve(performance.now() - start), 0));
        });
        // A new document is patched into the mounted one: any change inside counts.
        observer.observe(host, { childList: true, subtree: true, characterData: true, attributes: true });
      }
    });
  }, sheet);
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

const median = (values: number[]) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)]!;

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
    // Every edit commits a quantity the document does not hold yet (the bench quotation's first
    // line has 1), on both sheets alike: an edit that commits the value already there prices nothing.
    let quantity = 30;
    for (const sheet of ['client', 'internal'] as const) {
      for (let run = 0; run < RUNS; run += 1) {
        edits[sheet].push(await timeEdit(page, sheet, quantity));
        quantity += 1;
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
