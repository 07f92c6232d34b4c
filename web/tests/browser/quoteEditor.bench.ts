// Times, in Chromium, an edit of the quotation editor from the key that commits it to the first
// frame painted after the shown document was rendered anew (the hidden one catches up after that
// frame), on the client sheet and on the cost sheet, for quotations of 10, 200 and 1,000 lines;
// a switch between the sheets after an edit, from the click on the tab to the frame that shows
// the other sheet (and the longest the page then went without a frame); the editor's opening, to
// the frame that paints its first value (and the longest without a frame while it settles); and, beside it, the engine's preview of the same document in the page, sanitising each of its
// documents, and their sizes. Reports only:
//
//   cd web && npx tsx tests/browser/quoteEditor.bench.ts [--runs N] [--lines N]
//
// tests/e2e/quoteEditor.bench.ts times the same edits in the real window.
import type { Page } from 'playwright-core';
import { armEditClock, armOpenClock, armSwitchClock, documentOf, median, quantities, runsOf, sizesOf, type Sheet } from '../editBench';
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

interface SwitchTimes {
  ms: number;
  hold: number;
}

/** A commit on the shown sheet, then, once the hidden one has caught up, a switch to the other. */
async function timeSwitch(page: Page, from: Sheet, quantity: number, settle: number): Promise<SwitchTimes> {
  await timeEdit(page, from, quantity);
  await page.waitForTimeout(settle);
  const to: Sheet = from === 'client' ? 'internal' : 'client';
  await page.evaluate(armSwitchClock, to);
  await page.locator(`#qe-tab-${to}`).click({ timeout: 300_000 });
  return page.evaluate(() => (window as unknown as { qeSwitch: Promise<SwitchTimes> }).qeSwitch);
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
  const switches: string[] = [];
  for (const lines of sizesOf(process.argv)) {
    const page = await browser.newPage({ viewport: { width: 1280, height: 900 } });
    await page.goto(site.url);
    await page.locator('body[data-ready="true"]').waitFor({ state: 'attached' });
    const doc = documentOf(lines);
    await page.evaluate(armOpenClock);
    await page.evaluate((text) => (window as unknown as { qeHarness: { open(text: string): Promise<void> } }).qeHarness.open(text), JSON.stringify(doc));
    await page.locator('#qe-doc-client [data-f="draft.items.0.quantity"]').waitFor({ timeout: 120_000 });
    const opened = await page.evaluate(() => (window as unknown as { qeOpen: Promise<number> }).qeOpen);
    const settle = lines * 8 + 200;
    await page.waitForTimeout(settle);
    const openHold = await page.evaluate(() => {
      const w = window as unknown as { qeOpenHold: number; qeOpenHeld?: boolean };
      w.qeOpenHeld = true;
      return w.qeOpenHold;
    });
    const quantity = quantities();
    // The sheets first: the first switch to the cost sheet is the one a user meets first.
    const switched: Record<Sheet, SwitchTimes[]> = { client: [], internal: [] };
    for (let run = 0; run < RUNS; run += 1) {
      switched.internal.push(await timeSwitch(page, 'client', quantity.next().value, settle));
      await page.waitForTimeout(settle);
      switched.client.push(await timeSwitch(page, 'internal', quantity.next().value, settle));
      await page.waitForTimeout(settle);
    }
    const edits: Record<Sheet, number[]> = { client: [], internal: [] };
    for (const sheet of ['client', 'internal'] as const) {
      for (let run = 0; run < RUNS; run += 1) {
        edits[sheet].push(await timeEdit(page, sheet, quantity.next().value));
        // The hidden sheet catches up after the frame; the next edit starts from a settled page.
        await page.waitForTimeout(settle);
      }
    }
    const engine = await enginePreview(page, doc);
    console.log(
      `${String(lines).padStart(6)} ${median(edits.client).toFixed(1).padStart(15)} ${median(edits.internal).toFixed(1).padStart(19)} ${engine.ms.toFixed(1).padStart(10)} ` +
        `${`${engine.sanitizeClient.toFixed(1)} / ${engine.sanitizeInternal.toFixed(1)}`.padStart(16)} ` +
        `${(engine.client / 1024).toFixed(0).padStart(10)} ${(engine.internal / 1024).toFixed(0).padStart(12)}`,
    );
    const ms = (sheet: Sheet) => median(switched[sheet].map((s) => s.ms)).toFixed(1);
    const hold = (sheet: Sheet) => Math.max(...switched[sheet].map((s) => s.hold)).toFixed(1);
    switches.push(
      `switch ${lines} ${ms('internal')} ${ms('client')}`,
      `  (first switch to the cost sheet ${switched.internal[0]!.ms.toFixed(1)} ms; longest without a frame ${hold('internal')} / ${hold('client')} ms; opened in ${opened.toFixed(1)} ms, then ${openHold.toFixed(1)} ms at most without a frame in the ${settle} ms after)`,
    );
    await page.close();
  }
  console.log(`switch <lines> <ms to the cost sheet> <ms to the client sheet>, after an edit, median of ${RUNS}:`);
  for (const row of switches) console.log(row);
} finally {
  await browser.close();
  await site.close();
  harness.remove();
}
