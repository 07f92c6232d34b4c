// The pack's parts table as a reviewer meets it in a 1280px and a 1600px window with the review
// panel open, in both languages: every head and cell reads whole, nothing scrolls sideways, a
// long name ellipsises with itself as tooltip and "1.5 mm" never breaks inside.
import { expect, test } from 'vitest';
import { samplePack } from '../packFixture';
import { appWithStandin, openSignedIn } from './standinRoute';
import { scrollsSideways, sidewaysSpills } from './spills';

const LONG_NAME = 'Side panel with the long name a customer drawing gives it';
let rootId = '';
const app = appWithStandin((standin) => {
  const userId = standin.createUser({ email: 'ada@example.test', password: 'ada-password' }).id;
  standin.seed('builtin_agents', { id: 'tobin', name: { 'zh-CN': '钣金包', en: 'Pack' }, efforts: ['high'], default_effort: 'high', input_extensions: ['.dxf'] });
  rootId = standin.seed('jobs', { owner_id: userId, title: 'Frame', builtin_agent: 'tobin', status: 'succeeded', last_revision_no: 1 })[0]!.id as string;
  // R1 edited by hand with nothing changed, so P-1's check on R0 is carried over: the widest mark.
  const r1 = standin.seed('jobs', { owner_id: userId, title: 'Frame', builtin_agent: 'tobin', status: 'succeeded', revision_of: rootId, base_job_id: rootId, revision_no: 1, revision_kind: 'manual' })[0]!;
  const pack = samplePack();
  Object.assign(pack.parts[0], { name: LONG_NAME, material: 'Q235', thickness: 1.5, finish: 'galvanised' });
  for (const id of [rootId, r1.id as string]) {
    for (const [name, text] of Object.entries({ 'pack.json': JSON.stringify(pack), 'flats/P-1.dxf': '0\nEOF\n', 'flats/P-10.dxf': '0\nEOF\n' })) {
      const path = `${id}/output/${name}`;
      standin.storage.put('job-artifacts', path, text);
      standin.seed('job_artifacts', { job_id: id, kind: 'output', name, storage_path: path, size_bytes: text.length });
    }
  }
  standin.seed('pack_reviews', { job_id: rootId, part_id: 'P-1', checked: true, checked_at: '2026-12-20T10:00:00Z', checked_by: userId });
});

test.each(['en', 'zh-CN'])('in %s the table fits beside the review panel at 1280 and 1600 px', async (locale) => {
  const { context, page, problems } = await openSignedIn(app, { context: { viewport: { width: 1600, height: 900 } } });
  try {
    await page.evaluate((locale) => localStorage.setItem('corvane-locale', locale), locale);
    await page.goto(`${app.url}#/jobs/${rootId}`);
    await page.reload();
    await page.locator('#version-review').click();
    await page.locator('#review-empty').waitFor();
    await page.locator('#pack-table [data-mark="carried"]').waitFor();
    for (const width of [1600, 1280]) {
      await page.setViewportSize({ width, height: 900 });
      await page.waitForFunction((width) => document.documentElement.clientWidth === width, width);
      expect({ width, heads: await sidewaysSpills(page, '#pack-table thead th') }).toEqual({ width, heads: [] });
      expect({ width, cells: await sidewaysSpills(page, '#pack-table tbody :is(td, th)') }).toEqual({ width, cells: [] });
      expect(await scrollsSideways(page, '.rk-table-scroll:has(> #pack-table)')).toBe(false);
      const name = page.locator('tr[data-part="P-1"] .rk-table__sub');
      expect(await name.getAttribute('title')).toBe(LONG_NAME);
      expect(await name.evaluate((element) => element.scrollWidth > element.clientWidth)).toBe(true);
      const segments = await page.locator('tr[data-part="P-1"] .rk-pack-segment').evaluateAll((spans) => spans.map((span) => [span.textContent, span.getClientRects().length]));
      expect(segments).toEqual([['Q235 ·', 1], ['1.5 mm ·', 1], ['galvanised', 1]]);
    }
    expect(problems).toEqual([]);
  } finally {
    await context.close();
  }
});
