// A reviewer's road through a drawing in chromium, against the stand-in and the app served from
// dist: the flat pattern of a pack part opens in the drawing viewer, the pin tool pins a comment
// on it, and the comment is saved with its point on the drawing and the snapshot attached.
import { expect, test } from 'vitest';
import { dxfText, solid } from '../dxfWriter';
import { samplePack } from '../packFixture';
import { appWithStandin, openSignedIn } from './standinRoute';

let rootId = '';
const app = appWithStandin((standin) => {
  const userId = standin.createUser({ email: 'ada@example.test', password: 'ada-password' }).id;
  standin.seed('builtin_agents', { id: 'tobin', name: { 'zh-CN': '钣金包', en: 'Pack' }, efforts: ['high'], default_effort: 'high', input_extensions: ['.dxf'] });
  const root = standin.seed('jobs', { owner_id: userId, title: 'Frame', builtin_agent: 'tobin', status: 'succeeded' })[0]!;
  rootId = root.id as string;
  const flat = dxfText({ layers: [{ name: 'CUT' }], entities: [solid('CUT', [[0, 0], [420, 0], [0, 300], [420, 300]], [[420, 0x44cc00]])] });
  const files: Record<string, string> = { 'pack.json': JSON.stringify(samplePack()), 'flats/P-1.dxf': flat, 'flats/P-10.dxf': flat };
  for (const [name, text] of Object.entries(files)) {
    const path = `${rootId}/output/${name}`;
    standin.storage.put('job-artifacts', path, text);
    standin.seed('job_artifacts', { job_id: rootId, kind: 'output', name, storage_path: path, size_bytes: text.length });
  }
}, { webgl: true });

test('a pin on a flat pattern becomes a comment anchored at that drawing point, with its snapshot', async () => {
  const { context, page, problems } = await openSignedIn(app, { consoleError: () => true });
  try {
    await page.goto(`${app.url}#/jobs/${rootId}`);
    await page.locator('#pack-overview').waitFor();
    await page.locator('#version-review').click();
    await page.locator('#review-panel').waitFor();
    await page.locator('tr[data-part="P-1"]').click();
    const flat = page.locator('#pack-view-flat');
    await flat.locator('.rk-viewer [id$="-layers"]').waitFor();

    // The drawing is fitted into its canvas: its centre is the centre of the flat, (210, 150).
    await flat.locator('.rk-pin-tool').click();
    // The cards stand side by side; the drawing's canvas may start below the fold.
    await flat.locator('canvas').scrollIntoViewIfNeeded();
    const canvas = (await flat.locator('canvas').boundingBox())!;
    await page.mouse.click(canvas.x + canvas.width / 2, canvas.y + canvas.height / 2);
    await page.locator('#review-anchored-comment img.rk-review-snapshot').waitFor();
    await flat.locator('.rk-pin--new').waitFor();
    await page.locator('#review-anchored-body').fill('Check the hole here');
    await page.locator('#review-anchored-save').click();

    const saved = () => app.standin.db.rows('job_comments') as { body: string; anchor: { file: string; space: string; point: [number, number] }; files: { path: string; name: string }[] }[];
    await expect.poll(() => saved()[0]?.files.length).toBe(1);
    const [comment] = saved();
    expect(comment!.body).toBe('Check the hole here');
    expect(comment!.anchor).toMatchObject({ file: 'flats/P-1.dxf', space: 'dxf' });
    // Within a few pixels of the centre, at a few drawing units per pixel.
    expect(Math.abs(comment!.anchor.point[0] - 210)).toBeLessThan(5);
    expect(Math.abs(comment!.anchor.point[1] - 150)).toBeLessThan(5);
    expect(comment!.files[0]!.name).toBe('snapshot.png');
    const png = app.standin.storage.get('job-artifacts', comment!.files[0]!.path)!;
    expect([...png.subarray(0, 8)]).toEqual([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]);
    await flat.locator('.rk-pin:not(.rk-pin--new)', { hasText: '1' }).waitFor();
    expect(problems).toEqual([]);
  } finally {
    await context.close();
  }
}, 90_000);
