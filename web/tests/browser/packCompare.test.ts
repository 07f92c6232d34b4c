// A pack reviewer compares two versions in chromium: the revision against its original, the
// changes only, a landing on the changed part from the change list, then that part's flat,
// drawing and model side by side and its process card's text compare.
import { expect, test } from 'vitest';
import type { Standin } from '../../standin/server';
import { packVersions } from '../packFixture';
import { BOX, BOX_MOVED, stepBytes } from '../stepFixtures';
import { appWithStandin, openSignedIn } from './standinRoute';
import { sidewaysSpills } from './spills';

let rootId = '';
function outputs(standin: Standin, jobId: string, files: Record<string, string | Buffer>) {
  for (const [name, bytes] of Object.entries(files)) {
    const path = `${jobId}/output/${name}`;
    standin.storage.put('job-artifacts', path, bytes);
    standin.seed('job_artifacts', { job_id: jobId, kind: 'output', name, storage_path: path, size_bytes: bytes.length });
  }
}

const app = appWithStandin(
  (standin) => {
    const userId = standin.createUser({ email: 'ada@example.test', password: 'ada-password' }).id;
    standin.seed('builtin_agents', { id: 'tobin', name: { 'zh-CN': '钣金包', en: 'Pack' }, efforts: ['high'], default_effort: 'high', input_extensions: ['.dxf'] });
    const fields = { owner_id: userId, title: 'Frame', builtin_agent: 'tobin', status: 'succeeded' };
    const root = standin.seed('jobs', { ...fields, last_revision_no: 1 })[0]!;
    rootId = root.id as string;
    const revision = standin.seed('jobs', { ...fields, revision_of: rootId, revision_no: 1, revision_kind: 'agent', base_job_id: rootId, options: { redo: { parts: [{ id: 'P-2' }] } } })[0]!;
    const { r0, r2 } = packVersions();
    outputs(standin, rootId, { ...r0, 'models/P-2.step': Buffer.from(stepBytes(BOX)) });
    outputs(standin, revision.id as string, { ...r2, 'models/P-2.step': Buffer.from(stepBytes(BOX_MOVED)) });
  },
  { webgl: true },
);

test('a reviewer compares the revision with its original and looks at the changed part side by side', async () => {
  const { context, page, problems } = await openSignedIn(app);
  try {
    // The revision is shown; the compare puts it against its base.
    await page.goto(`${app.url}#/jobs/${rootId}`);
    await page.locator('#pack-overview').waitFor();
    await page.locator('#version-compare').click();
    await page.locator('#compare #pack-table').waitFor();
    await page.locator('#compare-bar .rk-cmp-bar__summary', { hasText: 'Changes: 5' }).waitFor();
    expect(await page.locator('tr[data-part="P-2"] .rk-cmp-tag').allInnerTexts()).toEqual(['Changed', 'Redone this time']);
    // Beside the change list, every tag and cell reads whole.
    expect(await sidewaysSpills(page, '#compare #pack-table :is(th, td)')).toEqual([]);
    expect(await page.locator('#compare-unnamed a').allInnerTexts()).toEqual(['P-1']);

    // Changes only, then a landing from the change list.
    await page.locator('#compare-only').click();
    await expect.poll(() => page.locator('tr[data-part="W-1"]').count()).toBe(0);
    await page.locator('#compare-list .rk-cmp-entry', { hasText: 'P-2' }).click();
    await page.locator('tr[data-part="P-2"].rk-pack-row--landed').waitFor();

    // The part: its flat and drawing side by side, its model compared, its card's text diffed.
    await page.locator('tr[data-part="P-2"]').click();
    await page.locator('#pack-part #cmp-views').waitFor();
    for (const side of ['left', 'right']) await page.locator(`#cmp-flat [data-side="${side}"] canvas`).first().waitFor();
    expect(await page.locator('#cmp-flat h3').allInnerTexts()).toEqual(['R0 original', 'R1 revised']);
    await page.locator('#cmp-view-tab-drawing').click();
    for (const side of ['left', 'right']) await page.locator(`#cmp-drawing [data-side="${side}"] canvas`).first().waitFor();
    await page.locator('#cmp-view-tab-step').click();
    await page.locator('#cmp-step-state', { hasText: 'Changed' }).waitFor();
    for (const side of ['left', 'right']) await page.locator(`#cmp-step [data-side="${side}"] canvas`).first().waitFor({ timeout: 30_000 });
    expect(await page.locator('#cmp-text-card [data-side="right"] ins').innerText()).toBe(' at 90°');
    expect(await page.locator('#cmp-text-summary [data-side="right"] ins').innerText()).toContain('Revised in R2');
    expect(problems).toEqual([]);
  } finally {
    await context.close();
  }
}, 90_000);
