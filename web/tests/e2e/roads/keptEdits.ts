// Road 4b: edits kept against a crash. The quotation is edited again; while the edit is unsaved,
// the page's web process is killed, and the program is started again: editing the quotation
// once more offers the edit back, which is then discarded.
import { readdirSync, readFileSync } from 'node:fs';
import { dirname } from 'node:path';
import { expect } from 'vitest';
import type { World } from '../world';

const QUANTITY = 'draft.items.0.quantity';
/** Road 4 saved the quantity as twelve; this road types fifteen and never saves it. */
const SAVED_QUANTITY = '12';
const KEPT_QUANTITY = '15';
const ENTER = '\uE007';
const SELECT_ALL = ['\uE009', 'a', '\uE009'];

/** The pids of WebKit's web processes started for this world's program (they carry its home). */
function webProcessesOf(home: string): number[] {
  const found: number[] = [];
  for (const entry of readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      if (!readFileSync(`/proc/${entry}/comm`, 'utf8').startsWith('WebKitWebProces')) continue;
      if (readFileSync(`/proc/${entry}/environ`, 'utf8').split('\0').includes(`HOME=${home}`)) found.push(Number(entry));
    } catch {
      // Gone meanwhile, or another user's.
    }
  }
  return found;
}

export async function keptEditsRoad(world: World): Promise<void> {
  const { window } = world;
  const id = world.jobs.get('tavelo')!;
  await window.go(`/jobs/${id}`);
  await window.click('#quotation-edit:not([disabled])');
  const quantity = () => world.window.deep('#qe-doc-client', `[data-f="${QUANTITY}"]`, 60_000);
  expect(await (await quantity()).getText()).toBe(SAVED_QUANTITY);
  await (await quantity()).click();
  const input = await window.deep('#qe-doc-client', '#qe-inline');
  await input.sendKeys(...SELECT_ALL, KEPT_QUANTITY, ENTER);
  await window.until('the edited quantity', async () => (await (await quantity()).getText()) === KEPT_QUANTITY);
  await window.until('the edit kept', () => window.driver.executeScript<boolean>("return Object.keys(localStorage).some((key) => key.startsWith('corvane-quote-kept:'))"));

  const home = dirname(world.downloads);
  const pids = webProcessesOf(home);
  expect(pids.length).toBeGreaterThan(0);
  for (const pid of pids) process.kill(pid, 'SIGKILL');
  // The window tells of the page it lost; that is this road's doing, not a crash to walk again for.
  await window.until('the window to tell of its page', async () => world.takePageCrashes().length > 0, 60_000);
  await world.restart();

  await world.window.go(`/jobs/${id}`);
  await world.window.click('#quotation-edit:not([disabled])');
  await world.window.textOf('#quote-editor-kept', world.window.t('quoteEditor.keptRestored'));
  expect(await (await quantity()).getText()).toBe(KEPT_QUANTITY);

  // Discarded, the saved quantity is back and nothing stays kept.
  await world.window.click('#qe-kept-discard');
  await world.window.until('the question before discarding', async () => (await world.window.deepText('ix-modal')).includes(world.window.t('quoteEditor.discardConfirm')));
  await world.window.clickButton('ix-modal', world.window.t('quoteEditor.discard'));
  await world.window.until('the saved quantity', async () => (await (await quantity()).getText()) === SAVED_QUANTITY);
  expect(await world.window.driver.executeScript<boolean>("return Object.keys(localStorage).some((key) => key.startsWith('corvane-quote-kept:'))")).toBe(false);
  await world.window.click('#quote-editor-discard');
  await world.window.gone('#quote-editor');
}
