// Road 5: a pack, in the version road 6's revision made. Its parts walked with next and
// previous and checked off one after another; the flats ZIP, asked nothing once all are checked,
// lands in the Downloads folder with the version's flats; the version compared with the agent's
// first shows the redone part changed, and the change list lands on it.
import { readdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { unzipSync } from 'fflate';
import { expect } from 'vitest';
import type { World } from '../world';

const PARTS = ['P-1', 'P-2', 'P-3'];
const TITLE = 'E2E tobin';

/**
 * Opens a part from the overview by its id in the table. The row is wider than the table's
 * scrolled frame, so its middle, where a click on the row itself lands, may be out of sight.
 */
export async function openPart(world: World, id: string): Promise<void> {
  await world.window.click(`tr[data-part="${id}"] .rk-table__title`);
  await world.window.find('#pack-part');
}

export async function packRoad(world: World): Promise<void> {
  const { window, standin } = world;
  const id = world.jobs.get('tobin')!;
  const r1 = standin.db.rows('jobs').find((row) => row.revision_of === id && row.revision_no === 1)!;
  const checked = () => standin.db.rows('pack_reviews').filter((row) => row.job_id === r1.id && row.checked === true).map((row) => String(row.part_id)).sort();
  const position = (index: number) => window.textOf('.rk-pack-part__position', window.t('pack.position', { index, count: PARTS.length }));
  await window.go(`/jobs/${id}`);
  await window.find('#version-chip-1[aria-pressed="true"]');
  // The review road left the revision's result open.
  await window.click('#job-tab-pack');
  await window.textOf('#pack-checked', window.t('pack.mark.count', { x: 0, y: PARTS.length }));

  // Into the first part; checked and on to the next, back with previous, then the rest.
  await openPart(world, 'P-1');
  await position(1);
  // Beside its model and flat, the part shows the customer's drawing it was made from.
  await window.find('#pack-view-drawing .rk-pack-view__body [id^="pack-"]');
  expect(await window.count('#pack-view-drawing .rk-pack-view__missing')).toBe(0);
  // Its process card, the agent's own document, reads dark on paper in the dark theme: the
  // program's default, and the picture shows it.
  expect(await window.run<string | null>('return document.documentElement.getAttribute("data-ix-color-schema");')).toBe('dark');
  const card = await window.until('the process card drawn', () =>
    window.run<{ ink: string; paper: string } | null>(`
      const host = [...document.querySelectorAll('#pack-card .rk-pack-card__doc div')].find((element) => element.shadowRoot);
      const text = host?.shadowRoot.querySelector('.tb-card p');
      if (!text) return null;
      text.scrollIntoView({ block: 'center' });
      let box = text;
      while (box && getComputedStyle(box).backgroundColor === 'rgba(0, 0, 0, 0)') box = box.parentElement ?? (box.getRootNode() instanceof ShadowRoot ? box.getRootNode().host : null);
      return { ink: getComputedStyle(text).color, paper: box ? getComputedStyle(box).backgroundColor : 'none' };`),
  );
  expect(card).toEqual({ ink: 'rgb(26, 26, 26)', paper: 'rgb(255, 255, 255)' });
  await world.picture('process-card');
  await window.click('#pack-check-next:not([disabled])');
  await position(2);
  await window.click('#pack-prev:not([disabled])');
  await position(1);
  await window.until('P-1 checked', async () => checked().join() === 'P-1');
  await window.click('#pack-next:not([disabled])');
  await position(2);
  await window.click('#pack-check-next:not([disabled])');
  await position(3);
  // The last part has no next: it is checked where it stands.
  await window.click('#pack-check-next:not([disabled])');
  await window.until('every part checked', async () => checked().join() === PARTS.join());
  await window.click('#pack-back');
  await window.textOf('#pack-checked', window.t('pack.mark.count', { x: PARTS.length, y: PARTS.length }));

  // The flats of the shown version, as the worker left them.
  const name = window.t('pack.flatsBundleVersion', { title: TITLE, n: 1 });
  await window.click('#pack-download-flats:not([disabled])');
  await window.until(`${name} on disk`, async () => readdirSync(world.downloads).includes(name));
  const entries = await window.until('the whole flats archive', async () => {
    try {
      return unzipSync(new Uint8Array(readFileSync(join(world.downloads, name))));
    } catch {
      return undefined; // still being written
    }
  });
  const flats = standin.db.rows('job_artifacts').filter((row) => row.job_id === r1.id && row.kind === 'output' && String(row.name).startsWith('flats/'));
  expect(Object.keys(entries).sort()).toEqual(PARTS.map((part) => `flats/${part}.dxf`));
  for (const flat of flats) expect(Buffer.from(entries[String(flat.name)]!).equals(standin.storage.get('job-artifacts', String(flat.storage_path))!), String(flat.name)).toBe(true);

  // R1 against R0: the part the review pinned is changed and redone; the list lands on it.
  await window.click('#version-compare');
  await window.find('#compare #pack-table');
  await window.until('P-1 marked changed and redone', async () => {
    const tags = await window.run<string[]>('return [...document.querySelectorAll(\'tr[data-part="P-1"] .rk-cmp-tag\')].map((tag) => tag.textContent.trim());');
    return tags.includes(window.t('compare.changed')) && tags.includes(window.t('compare.redone'));
  });
  const entry = await window.until('the change list entry of P-1', () =>
    window.run<number | null>('const i = [...document.querySelectorAll("#compare-list .rk-cmp-entry__title")].findIndex((title) => title.textContent.includes("P-1")); return i < 0 ? null : i;'),
  );
  await window.click(`#compare-entry-${entry}`);
  await window.find('tr[data-part="P-1"].rk-pack-row--landed');
  await window.click('#version-compare');
  await window.gone('#compare');
}
