// A pack reviewer's road in chromium: the pack tab of a succeeded pack version opens by itself,
// the parts are walked with previous and next and checked off, and the flats ZIP is saved
// after the question about the parts still unchecked; text selected in a process card, inside
// its shadow document, is offered for a comment.
import { readFile } from 'node:fs/promises';
import { unzipSync } from 'fflate';
import { expect, test } from 'vitest';
import { samplePack } from '../packFixture';
import type { Page } from 'playwright-core';
import { appWithStandin, openSignedIn } from './standinRoute';

const PROCESS_CARDS =
  '<!doctype html><html><head><style>.tb-card{padding:8px}</style></head><body><article class="pq tb">' +
  '<section class="tb-card"><h2><span class="tb-id">P-1</span> Side panel</h2><p>Laser cutting, then two bends</p></section>' +
  '<section class="tb-card"><h2><span class="tb-id">P-10</span></h2><p>Laser cutting</p></section>' +
  '</article></body></html>';

let userId = '';
let rootId = '';
const app = appWithStandin((standin) => {
  userId = standin.createUser({ email: 'ada@example.test', password: 'ada-password' }).id;
  standin.seed('builtin_agents', { id: 'tobin', name: { 'zh-CN': '钣金包', en: 'Pack' }, efforts: ['high'], default_effort: 'high', input_extensions: ['.dxf'] });
  const root = standin.seed('jobs', { owner_id: userId, title: 'Frame', builtin_agent: 'tobin', status: 'succeeded' })[0]!;
  rootId = root.id as string;
  const files: Record<string, string> = {
    'pack.json': JSON.stringify(samplePack()),
    'flats/P-1.dxf': '0\nEOF\n',
    'flats/P-10.dxf': '0\nEOF\n',
    'cut-list.xlsx': 'xlsx',
    'process-cards.html': PROCESS_CARDS,
  };
  for (const [name, text] of Object.entries(files)) {
    const path = `${rootId}/output/${name}`;
    standin.storage.put('job-artifacts', path, text);
    standin.seed('job_artifacts', { job_id: rootId, kind: 'output', name, storage_path: path, size_bytes: text.length });
  }
});


test('a reviewer walks the parts, checks them off and saves the flats', async () => {
  const { context, page, problems } = await openSignedIn(app, { context: { acceptDownloads: true } });
  try {
    await page.goto(`${app.url}#/jobs/${rootId}`);
    await page.locator('#pack-overview').waitFor();
    await page.locator('#pack-checked', { hasText: 'Checked 0 / 2' }).waitFor();

    // Into the first part, check it and go on to the next, back to the first with previous.
    await page.locator('tr[data-part="P-1"]').click();
    await page.locator('#pack-part').waitFor();
    await page.locator('#pack-check-next:not([disabled])').click();
    await page.locator('.rk-pack-part__position', { hasText: '2 / 2' }).waitFor();
    await page.locator('#pack-prev').click();
    await page.locator('.rk-pack-part__position', { hasText: '1 / 2' }).waitFor();
    await expect.poll(() => app.standin.db.rows('pack_reviews').map((row) => [row.part_id, row.checked, row.checked_by])).toEqual([['P-1', true, userId]]);
    await page.locator('#pack-back').click();
    await page.locator('#pack-checked', { hasText: 'Checked 1 / 2' }).waitFor();

    // The flats: asked first about the one part unchecked, then saved.
    await page.locator('#pack-download-flats').click();
    await page.locator('ix-modal ix-button', { hasText: 'Download anyway' }).waitFor();
    expect(await page.locator('ix-modal').textContent()).toContain('1 part(s) not checked');
    const [download] = await Promise.all([page.waitForEvent('download'), page.locator('ix-modal ix-button', { hasText: 'Download anyway' }).click()]);
    expect(download.suggestedFilename()).toBe('Frame - flats.zip');
    expect(Object.keys(unzipSync(new Uint8Array(await readFile((await download.path())!)))).sort()).toEqual(['flats/P-1.dxf', 'flats/P-10.dxf']);
    expect(problems).toEqual([]);
  } finally {
    await context.close();
  }
}, 60_000);

test('text selected in the process card is offered for a comment with its quote', async () => {
  const { context, page, problems } = await openSignedIn(app);
  try {
    await page.goto(`${app.url}#/jobs/${rootId}?part=P-1`);
    const steps = page.locator('#pack-card p', { hasText: 'Laser cutting, then two bends' });
    await steps.waitFor();
    const chip = page.locator('#pack-card-comment');
    // A drag across the line, as a user selects; a click first, since a press on text already
    // selected would drag that text instead.
    const select = async () => {
      await steps.scrollIntoViewIfNeeded();
      await steps.click();
      const box = (await steps.boundingBox())!;
      await page.mouse.move(box.x + 1, box.y + box.height / 2);
      await page.mouse.down();
      await page.mouse.move(box.x + box.width - 1, box.y + box.height / 2, { steps: 5 });
      await page.mouse.up();
    };

    // Outside review there is nothing to comment with: a selection shows no chip.
    await select();
    await page.waitForTimeout(300);
    expect(await chip.count()).toBe(0);

    await page.locator('#version-review').click();
    // The panel's comments in, so the page has its final layout before the mouse is aimed.
    await page.locator('#review-empty').waitFor();
    await select();
    await chip.waitFor();
    expect(await chip.getAttribute('title')).toBe('Comment on “Laser cutting, then two bends”');
    // The chip sits inside the card's frame, beside the selection and not over it.
    const [box, text, wrap] = await Promise.all([chip.boundingBox(), steps.boundingBox(), page.locator('.rk-pack-card__wrap').boundingBox()]);
    expect(box!.x).toBeGreaterThanOrEqual(wrap!.x);
    expect(box!.x + box!.width).toBeLessThanOrEqual(wrap!.x + wrap!.width + 1);
    expect(box!.y + box!.height <= text!.y || box!.y >= text!.y + text!.height).toBe(true);

    // A click elsewhere collapses the selection and the chip goes.
    await page.locator('#pack-card h3').click();
    await chip.waitFor({ state: 'detached' });

    // Pressing the chip keeps the selection; its click asks for the comment and clears both.
    await select();
    await chip.click();
    await chip.waitFor({ state: 'detached' });
    await expect.poll(() => page.locator('#review-anchored-comment .rk-review-comment__quote').textContent()).toBe('Laser cutting, then two bends');
    expect(await page.evaluate(() => document.getSelection()?.isCollapsed ?? true)).toBe(true);
    expect(problems).toEqual([]);
  } finally {
    await context.close();
  }
}, 60_000);
