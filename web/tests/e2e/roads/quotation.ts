// Road 4: a quotation. Road 2's quotation opened in the editor, the first item's quantity
// changed and saved as a manual version R1; R1 compared with the agent's R0 shows the change
// marked on the document, with what R0 had, and listed.
import { expect } from 'vitest';
import type { World } from '../world';

const QUANTITY = 'draft.items.0.quantity';
/** The trial's agent quotes its first item ten times; the road makes it twelve. */
const AGENT_QUANTITY = '10';
const EDITED_QUANTITY = '12';
const ENTER = '\uE007';
const SELECT_ALL = ['\uE009', 'a', '\uE009']; // Control down, a, Control up

export async function quotationRoad(world: World): Promise<void> {
  const { window, standin } = world;
  const id = world.jobs.get('tavelo')!;
  await window.go(`/jobs/${id}`);

  await window.click('#quotation-edit:not([disabled])');
  const quantity = () => window.deep('#qe-doc-client', `[data-f="${QUANTITY}"]`, 60_000);
  expect(await (await quantity()).getText()).toBe(AGENT_QUANTITY);
  await (await quantity()).click();
  const input = await window.deep('#qe-doc-client', '#qe-inline');
  await input.sendKeys(...SELECT_ALL, EDITED_QUANTITY, ENTER);
  await window.until('the edited quantity', async () => (await (await quantity()).getText()) === EDITED_QUANTITY);
  await window.clickButton('#quote-editor', window.t('quoteEditor.save', { revision: 'R1' }));
  await window.gone('#quote-editor', 30_000);
  await window.find('#version-chip-1[aria-pressed="true"]');
  const r1 = standin.db.rows('jobs').find((row) => row.revision_of === id && row.revision_no === 1);
  expect(r1).toMatchObject({ status: 'succeeded', revision_kind: 'manual', base_job_id: id });

  // R1 against R0: the quantity marked with what R0 had, and in the list of changes.
  await window.click('#version-compare');
  const marked = await window.deep('#cmp-doc-client', `[data-f="${QUANTITY}"].rk-cmp-changed`, 60_000);
  expect(await marked.getAttribute('title')).toBe(window.t('compare.was', { version: 'R0', value: AGENT_QUANTITY }));
  await window.deep('#cmp-doc-client', '[data-d="totals.incl_tax"].rk-cmp-changed');
  await window.textOf('#compare-list', window.t('compare.field.quantity'));

  await window.click('#version-compare');
  await window.gone('#compare');
}
