// Hostile drawings among a job's outputs, in chromium against the stand-in and the app served from
// dist: each one opens in its viewer tab and ends within a few seconds with the viewer's failure,
// the page answering all the while, and a sound drawing opens after them.
import type { Page } from 'playwright-core';
import { expect, test } from 'vitest';
import { dxfText, line } from '../dxfWriter';
import { appWithStandin, openSignedIn } from './standinRoute';

const lines = (...values: (string | number)[]) => values.join('\n') + '\n';
const entity = (...pairs: (string | number)[]) => lines(0, 'SECTION', 2, 'ENTITIES', 0, ...pairs, 0, 'ENDSEC', 0, 'EOF');

const DRAWINGS: Record<string, string> = {
  // The 71 bytes that took the window's web process to 17.9 GB.
  'arc.dxf': entity('ARC', 10, 0, 20, 0, 40, 1, 50, 0, 51, '1e308'),
  'ellipse.dxf': entity('ELLIPSE', 10, 0, 20, 0, 11, 10, 21, 0, 40, 0.5, 41, 0, 42, '1e300'),
  'polyline.dxf': entity('LWPOLYLINE', 90, 2_000_000_000, 10, 0, 20, 0, 10, 1, 20, 1),
  'plan.dxf': dxfText({ layers: [{ name: 'CUT' }], entities: [line('CUT', [0, 0], [100, 50])] }),
};

let jobId = '';
const app = appWithStandin((standin) => {
  const userId = standin.createUser({ email: 'ada@example.test', password: 'ada-password' }).id;
  standin.seed('builtin_agents', { id: 'fennick', name: { 'zh-CN': '建模', en: 'Models' }, efforts: ['high'], default_effort: 'high', input_extensions: ['.dxf'] });
  jobId = standin.seed('jobs', { owner_id: userId, title: 'Brackets', builtin_agent: 'fennick', status: 'succeeded' })[0]!.id as string;
  for (const [name, text] of Object.entries(DRAWINGS)) {
    const path = `${jobId}/output/${name}`;
    standin.storage.put('job-artifacts', path, text);
    standin.seed('job_artifacts', { job_id: jobId, kind: 'output', name, storage_path: path, size_bytes: text.length });
  }
}, { webgl: true });

const artifactId = (name: string) => app.standin.db.rows('job_artifacts').find((row) => row.name === name)!.id as string;

/** How long the page takes to run a task of its own: a page busy drawing would not get to it. */
const answerMs = (page: Page) => page.evaluate(() => new Promise<number>((resolve) => {
  const start = performance.now();
  setTimeout(() => resolve(performance.now() - start), 0);
}));

test('each hostile drawing ends with the viewer failure within seconds, the page answering', async () => {
  const { context, page, problems } = await openSignedIn(app);
  try {
    await page.goto(`${app.url}#/jobs/${jobId}`);
    for (const name of ['arc.dxf', 'ellipse.dxf', 'polyline.dxf']) {
      const id = artifactId(name);
      await page.locator(`#view-${id}`).click();
      const failure = page.locator(`#viewer-${id} .rk-viewer__overlay`, { hasText: 'This file cannot be shown: The drawing could not be read' });
      await failure.waitFor({ timeout: 5_000 });
      expect(await answerMs(page)).toBeLessThan(1_000);
    }
    const plan = artifactId('plan.dxf');
    await page.locator(`#view-${plan}`).click();
    await page.locator(`#viewer-${plan}-layers`, { hasText: 'Layers (1)' }).waitFor();
    expect(problems).toEqual([]);
  } finally {
    await context.close();
  }
}, 90_000);
