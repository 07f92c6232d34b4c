// A pack reviewer's road in chromium: the pack tab of a succeeded pack version opens by itself,
// the parts are walked with previous and next and checked off, and the flats ZIP is saved
// after the question about the parts still unchecked.
import { readFile } from 'node:fs/promises';
import { unzipSync } from 'fflate';
import { expect, test } from 'vitest';
import { samplePack } from '../packFixture';
import { appWithStandin } from './standinRoute';

let userId = '';
let rootId = '';
const app = appWithStandin((standin) => {
  userId = standin.createUser({ email: 'ada@example.test', password: 'ada-password' }).id;
  standin.seed('builtin_agents', { id: 'tobin', name: { 'zh-CN': '钣金包', en: 'Pack' }, efforts: ['high'], default_effort: 'high', input_extensions: ['.dxf'] });
  const root = standin.seed('jobs', { owner_id: userId, title: 'Frame', builtin_agent: 'tobin', status: 'succeeded' })[0]!;
  rootId = root.id as string;
  const files: Record<string, string> = { 'pack.json': JSON.stringify(samplePack()), 'flats/P-1.dxf': '0\nEOF\n', 'flats/P-10.dxf': '0\nEOF\n', 'cut-list.xlsx': 'xlsx' };
  for (const [name, text] of Object.entries(files)) {
    const path = `${rootId}/output/${name}`;
    standin.storage.put('job-artifacts', path, text);
    standin.seed('job_artifacts', { job_id: rootId, kind: 'output', name, storage_path: path, size_bytes: text.length });
  }
});

test('a reviewer walks the parts, checks them off and saves the flats', async () => {
  const context = await app.context({ acceptDownloads: true, locale: 'en-GB' });
  const page = await context.newPage();
  const problems: string[] = [];
  page.on('pageerror', (error) => problems.push(error.message));
  try {
    await page.goto(app.url);
    await page.evaluate(() => localStorage.setItem('corvane-locale', 'en'));
    await page.reload();
    await page.locator('#auth-email input').fill('ada@example.test');
    await page.locator('#auth-password input').fill('ada-password');
    await page.locator('#auth-submit-btn').click();
    await page.locator('main.rk-content').waitFor();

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
