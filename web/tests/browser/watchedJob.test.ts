// Watching a job run to its end in the built application: the timeline follows the run down
// the page, and when the job finishes the result takes the timeline's place with the page's
// header (back arrow, title, status) in view.
import { expect, test } from 'vitest';
import { SimulatedJobWorker, type JobScriptStep } from '../../standin/simulatedJobWorker';
import { appWithStandin, openSignedIn } from './standinRoute';

let userId = '';
const app = appWithStandin((standin) => {
  userId = standin.createUser({ email: 'ada@example.test', password: 'ada-password' }).id;
});

// Enough messages to run the timeline well below the window's bottom, then a long result. The
// run holds before its end until the test has seen the timeline follow it: on a loaded machine
// the page may take in the last steps with the success, and the result then replaces the
// timeline before its last line was ever drawn.
let finish = false;
function* run(): Generator<JobScriptStep> {
  for (let n = 1; n <= 30; n += 1) yield { kind: 'event', event: 'agent_message', message: `Step ${n} of the run.` };
  while (!finish) yield { kind: 'wait', ms: 50 };
  yield { kind: 'output', name: 'report.md', bytes: `# Report\n\n${Array.from({ length: 80 }, (_, n) => `- line ${n}`).join('\n')}\n` };
  yield { kind: 'event', event: 'progress', message: 'Uploaded 1 output file(s)', payload: { code: 'outputs_uploaded', count: 1 } };
  yield { kind: 'succeed', summary: Array.from({ length: 150 }, (_, n) => `Finding ${n}.`).join('\n\n') };
}

test('a watched job that finishes shows its result with the page header in view', async () => {
  const { context, page, problems } = await openSignedIn(app, { context: { viewport: { width: 1280, height: 720 } } });
  const worker = new SimulatedJobWorker(app.standin, { stepMs: 120, script: run });
  try {
    const [job] = app.standin.seed('jobs', { owner_id: userId, title: 'Watched to the end', status: 'queued', instructions: 'Run.' });
    // A side column of many inputs keeps the page taller than the window whatever its tab shows.
    app.standin.seed(
      'job_artifacts',
      Array.from({ length: 60 }, (_, n) => ({ job_id: job!.id, kind: 'input', name: `part-${n}.dxf`, storage_path: `${job!.id}/input/part-${n}.dxf`, size_bytes: 10 })),
    );
    await page.goto(`${app.url}#/jobs/${job!.id}`);
    await page.locator('#job-tab-timeline[aria-selected="true"]').waitFor();
    const running = worker.runNext();
    // The timeline has followed the run past the header.
    await page.getByText('Step 30 of the run.').waitFor();
    const header = page.locator('ix-content-header').first();
    // The follow is a scroll the page asks for after the row is drawn: it may land a frame or more later.
    await expect.poll(() => page.locator('main.rk-content').evaluate((main) => main.scrollTop), { timeout: 10_000 }).toBeGreaterThan(0);

    finish = true;
    await running;
    await page.locator('#job-tab-result[aria-selected="true"]').waitFor({ timeout: 20_000 });
    await expect.poll(async () => (await header.boundingBox())!.y, { timeout: 5_000 }).toBeGreaterThanOrEqual(0);
    expect(problems).toEqual([]);
  } finally {
    await context.close();
  }
}, 60_000);
