// Times, in the real window (the program in WebKitGTK, driven over WebDriver as the end-to-end
// suite drives it, against the local trial's stand-in), the edits that
// tests/browser/quoteEditor.bench.ts times in Chromium: from the key that commits a new
// quantity to the first frame painted after the shown sheet changed, on the client sheet and on
// the cost sheet, for quotations of 10, 200 and 1,000 lines, and a switch between the sheets
// after an edit, from the click on the tab to the frame that shows the other sheet. Reports only, after
// scripts/build.sh (the program is build/desktop/corvane, or CORVANE_PROGRAM):
//
//   cd web && xvfb-run -a -s "-screen 0 1920x1080x24" dbus-run-session -- \
//     npx tsx tests/e2e/quoteEditor.bench.ts [--runs N] [--lines N]
import { loadBuiltQuoteEngine } from '../../standin/builtQuoteEngine';
import type { QuoteEngine } from '../../src/quote/engine';
import type { Doc } from '../../src/quote/records';
import { storeQuotationOutputs } from '../quotationJob';
import { armEditClock, armSwitchClock, documentOf, median, quantities, runsOf, sizesOf, type Sheet } from '../editBench';
import { signUp, USER } from './roads/account';
import { startWorld, type World } from './world';

const RUNS = runsOf(process.argv);
const ENTER = '\uE007';
const SELECT_ALL = ['\uE009', 'a', '\uE009']; // Control down, a, Control up

/** A finished quotation job of the user's whose data file is the bench quotation of `lines` lines. */
function seedQuotation(world: World, engine: QuoteEngine, lines: number): string {
  const { standin } = world;
  const owner = standin.db.find('profiles', 'display_name', USER.name)!.id as string;
  const job = standin.seed('jobs', { owner_id: owner, title: `Bench ${lines}`, builtin_agent: 'tavelo', status: 'succeeded', last_revision_no: 0 })[0]!;
  const id = job.id as string;
  storeQuotationOutputs(standin, engine, id, documentOf(lines) as unknown as Doc);
  return id;
}

/** Milliseconds from the Enter that commits a new quantity on a sheet to the frame after that sheet changed. */
async function timeEdit(world: World, sheet: Sheet, quantity: number): Promise<number> {
  const { window } = world;
  await window.click(`#qe-tab-${sheet}`);
  await (await window.deep(`#qe-doc-${sheet}`, '[data-f="draft.items.0.quantity"]')).click();
  const input = await window.deep(`#qe-doc-${sheet}`, '#qe-inline');
  await input.sendKeys(...SELECT_ALL, String(quantity));
  await window.driver.executeScript(armEditClock, sheet);
  await input.sendKeys(ENTER);
  return window.driver.executeAsyncScript<number>('const done = arguments[arguments.length - 1]; window.qeBench.then(done);');
}

/** Milliseconds from the click on a sheet's tab to the first task after the frame that shows it, and the longest the page went without a frame. */
async function timeSwitch(world: World, to: Sheet): Promise<{ ms: number; hold: number }> {
  const { window } = world;
  await window.driver.executeScript(armSwitchClock, to);
  await window.click(`#qe-tab-${to}`);
  return window.driver.executeAsyncScript<{ ms: number; hold: number }>('const done = arguments[arguments.length - 1]; window.qeSwitch.then(done);');
}

const engine = await loadBuiltQuoteEngine();
if (!engine) throw new Error('the engine is not built: run scripts/build-quote.sh');
const world = await startWorld('en');
try {
  await signUp(world);
  // A commit at a thousand lines may take the page longer than the driver's default.
  await world.window.driver.manage().setTimeouts({ script: 300_000 });
  console.log(`quotation editor: commit → the edited sheet repainted, in the program's window (WebKitGTK), median of ${RUNS} edits per sheet`);
  console.log(`${'lines'.padStart(6)} ${'client edit ms'.padStart(15)} ${'cost sheet edit ms'.padStart(19)}`);
  const switches: string[] = [];
  for (const lines of sizesOf(process.argv)) {
    const id = seedQuotation(world, engine, lines);
    await world.window.go(`/jobs/${id}`);
    await world.window.click('#quotation-edit:not([disabled])');
    await world.window.deep('#qe-doc-client', '[data-f="draft.items.0.quantity"]', 300_000);
    const edits: Record<Sheet, number[]> = { client: [], internal: [] };
    const quantity = quantities();
    for (const sheet of ['client', 'internal'] as const) {
      for (let run = 0; run < RUNS; run += 1) {
        edits[sheet].push(await timeEdit(world, sheet, quantity.next().value));
        // The hidden sheet catches up after the frame; the next edit starts from a settled page.
        await new Promise((done) => setTimeout(done, lines * 8 + 200));
      }
    }
    console.log(`${String(lines).padStart(6)} ${median(edits.client).toFixed(1).padStart(15)} ${median(edits.internal).toFixed(1).padStart(19)}`);
    // The last edit was on the cost sheet: each switch follows an edit on the sheet it leaves.
    const switched: Record<Sheet, { ms: number; hold: number }[]> = { client: [], internal: [] };
    for (let run = 0; run < RUNS; run += 1) {
      for (const to of ['client', 'internal'] as const) {
        const from: Sheet = to === 'client' ? 'internal' : 'client';
        if (run > 0 || to === 'internal') await timeEdit(world, from, quantity.next().value);
        await new Promise((done) => setTimeout(done, lines * 8 + 200));
        switched[to].push(await timeSwitch(world, to));
        await new Promise((done) => setTimeout(done, lines * 8 + 200));
      }
    }
    const ms = (sheet: Sheet) => median(switched[sheet].map((s) => s.ms)).toFixed(1);
    const hold = (sheet: Sheet) => Math.max(...switched[sheet].map((s) => s.hold)).toFixed(1);
    switches.push(`switch ${lines} ${ms('internal')} ${ms('client')}`, `  (longest without a frame ${hold('internal')} / ${hold('client')} ms)`);
    // Leaving the editor with unsaved edits asks first: the page is loaded afresh instead.
    await world.window.run('location.hash = "#/jobs"; location.reload();');
    await world.window.find('main.rk-content', 60_000);
  }
  console.log(`switch <lines> <ms to the cost sheet> <ms to the client sheet>, after an edit, median of ${RUNS}:`);
  for (const row of switches) console.log(row);
} finally {
  await world.close();
}
