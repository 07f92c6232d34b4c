// Roads through the job page in chromium against the stand-in, where a worker's odd values and
// a flaky backend meet the page: an error code named like an object member, reads of the
// version's files that fail and are retried, and a pack that holds a part id twice.
import { expect, test } from 'vitest';
import { samplePack } from '../packFixture';
import { appWithStandin, openSignedIn } from './standinRoute';

let failedId = '';
let succeededId = '';
let packId = '';
const app = appWithStandin((standin) => {
  const userId = standin.createUser({ email: 'ada@example.test', password: 'ada-password' }).id;
  standin.seed('builtin_agents', { id: 'tobin', name: { 'zh-CN': '钣金包', en: 'Pack' }, efforts: ['high'], default_effort: 'high', input_extensions: ['.dxf'] });
  const output = (jobId: string, name: string, text: string) => {
    const path = `${jobId}/output/${name}`;
    standin.storage.put('job-artifacts', path, text);
    standin.seed('job_artifacts', { job_id: jobId, kind: 'output', name, storage_path: path, size_bytes: text.length });
  };

  failedId = standin.seed('jobs', { owner_id: userId, title: 'Odd code', status: 'failed', error: 'exit status 2' })[0]!.id as string;
  standin.seed('job_events', { job_id: failedId, kind: 'error', message: 'constructor', payload: { code: 'constructor' } });

  succeededId = standin.seed('jobs', { owner_id: userId, title: 'Report', status: 'succeeded' })[0]!.id as string;
  output(succeededId, 'report.md', '# Report');

  const pack = samplePack();
  const [a, b] = pack.parts as Record<string, unknown>[];
  pack.parts = [a, { ...b, name: 'Bracket' }, { ...a, name: 'Side panel again' }, { ...b, id: 'P-20', name: 'Bracket 20' }];
  packId = standin.seed('jobs', { owner_id: userId, title: 'Frame', builtin_agent: 'tobin', status: 'succeeded' })[0]!.id as string;
  output(packId, 'pack.json', JSON.stringify(pack));
});

test('an error event whose code is named like an object member shows the job’s own error', async () => {
  const { context, page, problems } = await openSignedIn(app);
  try {
    await page.goto(`${app.url}#/jobs/${failedId}`);
    await page.locator('#job-error').waitFor();
    expect(await page.locator('#job-error .rk-result__text').innerText()).toBe('exit status 2');
    await page.locator('#job-tab-timeline').click();
    expect(await page.locator('.rk-timeline').innerText()).not.toContain('native code');
    expect(problems).toEqual([]);
  } finally {
    await context.close();
  }
}, 60_000);

test('failed reads of a version’s files say so with a retry, which lists them once the backend answers', async () => {
  const { context, page, problems } = await openSignedIn(app);
  try {
    for (let nth = 1; nth <= 10; nth++) app.standin.faults.failOn({ area: 'rest', method: 'GET', path: 'job_artifacts' }, { status: 500, body: { code: 'XX000', message: 'the read broke off' } }, nth);
    await page.goto(`${app.url}#/jobs/${succeededId}`);
    await page.locator('#job-outputs-failed').waitFor();
    expect(await page.locator('#job-outputs').innerText()).toContain('the read broke off');
    expect(await page.locator('#job-inputs-failed').count()).toBe(1);
    app.standin.faults.clear();
    await page.locator('#job-outputs-failed-retry').click();
    await page.locator('#job-outputs', { hasText: 'report.md' }).waitFor();
    expect(await page.locator('#job-inputs-failed').count()).toBe(0);
    expect(problems).toEqual([]);
  } finally {
    app.standin.faults.clear();
    await context.close();
  }
}, 60_000);

test('Next walks a pack that holds a part id twice, to its last part', async () => {
  const { context, page, problems } = await openSignedIn(app);
  try {
    await page.goto(`${app.url}#/jobs/${packId}`);
    await page.locator('#pack-overview').waitFor();
    await page.locator('tr[data-part="P-1"]').first().click();
    for (const [position, name] of [['2 / 4', 'Bracket'], ['3 / 4', 'Side panel again'], ['4 / 4', 'Bracket 20']]) {
      await page.locator('#pack-next').click();
      await page.locator('.rk-pack-part__position', { hasText: position }).waitFor();
      expect((await page.locator('.rk-pack-part__name').innerText()).trim()).toBe(name);
    }
    await page.locator('#pack-next[disabled]').waitFor();
    expect(problems).toEqual([]);
  } finally {
    await context.close();
  }
}, 60_000);
