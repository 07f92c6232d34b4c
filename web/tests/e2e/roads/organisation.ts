// Road 7: the organisation and its workers. A library value edited and saved; one of the
// suggestions of road 2's data import approved; a worker registered with the code the page
// gives; an API key set for it, which the (simulated) worker opens.
import { expect } from 'vitest';
import { SimulatedWorker } from '../../../standin/simulatedWorker';
import { LISTED_PER_KG } from '../inputs';
import type { World } from '../world';

const KEY = 'sk-e2e-0123456789abcdef';
const ENGINE = 'claude-code';

const pricing = (world: World) => (world.standin.db.find('org_settings', 'id', 1)?.pricing ?? {}) as Record<string, unknown>;
const suggestionStatuses = (world: World) => world.standin.db.rows('org_suggestions').map((row) => String(row.status));

export async function organisationRoad(world: World): Promise<void> {
  const { window } = world;
  await window.click('#menu-organization');
  await window.find('#org-rates');
  await window.type('org-labor_rate', '80');
  await (await window.inner('#org-labor_rate', 'input')).sendKeys('\uE004'); // Tab: the value is taken on leaving
  await window.click('#org-rates-save:not([disabled])');
  await window.until('the saved rate', async () => pricing(world).labor_rate === 80);

  // The data import left its suggestions pending, each list's price per kg on the page: the
  // tab-separated list's 4.125 (not 4125), the list per tonne's 5600 as 5.6.
  expect(suggestionStatuses(world)).toContain('pending');
  for (const [grade, price] of Object.entries(LISTED_PER_KG)) {
    const row = world.standin.db.rows('org_suggestions').find((suggestion) => suggestion.key === grade && suggestion.status === 'pending')!;
    const field = await window.inner(`#org-suggestion-${String(row.id)}-price_per_kg`, 'input');
    await window.until(`${grade} suggested at ${price} per kg`, async () => Number(await field.getAttribute('value')) === price);
  }
  const pendingBefore = suggestionStatuses(world).filter((status) => status === 'pending').length;
  const tick = await window.inner('#org-suggestions tr ix-checkbox', 'button');
  await window.until('the suggestion to be chosen', async () => {
    if ((await window.count('#org-suggestions-approve:not([disabled])')) > 0) return true;
    await tick.click();
    return window.until('the approve button', async () => (await window.count('#org-suggestions-approve:not([disabled])')) > 0, 2_000).catch(() => false);
  });
  await window.click('#org-suggestions-approve:not([disabled])');
  await window.until('the approval', async () => suggestionStatuses(world).filter((status) => status === 'pending').length === pendingBefore - 1);
  expect(suggestionStatuses(world)).toContain('approved');

  await window.click('#menu-workers');
  await window.click('#workers-add-btn');
  await window.type('add-worker-name', 'e2e-bench');
  await window.click('#add-worker-create');
  const command = await window.textOf('#add-worker-command', 'register');
  const code = /register\s+(\S+)/.exec(command)![1]!;
  const worker = SimulatedWorker.register(world.standin, code, { name: 'e2e-bench' });
  const stop = worker.start(100);
  try {
    await window.textOf('#add-worker-status', window.t('workers.add.connected', { name: 'e2e-bench' }));
    await window.click('#add-worker-close');

    await window.click(`#worker-usage-${worker.id}-${ENGINE}-api-key`);
    await window.type('engine-key-input', KEY);
    await window.click('#engine-key-save:not([disabled])');
    await window.find('#engine-key-done');
    expect(worker.storedKey(ENGINE)).toBe(KEY);
    await window.click('#engine-key-close');
  } finally {
    stop();
  }
}
