// A click on an action the page shows as ready is never dropped. An agent's questions come while
// its run goes on: the timeline below keeps growing, and the page must not move the card's send
// button out from under the user's pointer. Under a loaded machine (the CPU throttled), each
// answer is clicked as soon as its card shows, where it shows, and it goes.
import type { Page } from 'playwright-core';
import { expect, test } from 'vitest';
import { SimulatedJobWorker, type JobScriptStep } from '../../standin/simulatedJobWorker';
import { appWithStandin, openSignedIn, startDrawingJob } from './standinRoute';

const ROUNDS = 3;
// A run long enough that its timeline fills more than the window, so that following it would
// move the page; each round is told on the timeline as it is asked, as workers do.
const SCRIPT: JobScriptStep[] = [
  ...Array.from({ length: 30 }, (_, line): JobScriptStep => ({ kind: 'event', event: 'agent_message', message: `Reading part ${line} of the drawing.` })),
  ...Array.from({ length: ROUNDS }, (_, round): JobScriptStep[] => [
    { kind: 'ask', announce: true, questions: [{ id: `q${round}`, question: `Thickness ${round}?`, options: [{ label: '2 mm' }, { label: '3 mm' }], recommended: 0 }] },
    { kind: 'event', event: 'agent_message', message: `Cutting round ${round}.` },
  ]).flat(),
  { kind: 'succeed', summary: 'Done.' },
];

const app = appWithStandin((standin) => {
  standin.createUser({ email: 'ada@example.test', password: 'ada-password' });
  standin.seed('builtin_agents', { id: 'tobin', name: { 'zh-CN': '钣金包', en: 'Pack' }, efforts: ['high'], default_effort: 'high', input_extensions: ['.dxf'] });
});

/** Where the send button is drawn, after the page has drawn a few more frames. */
const sendBox = (page: Page) =>
  page.evaluate(async () => {
    for (let frame = 0; frame < 5; frame += 1) await new Promise(requestAnimationFrame);
    const { x, y } = document.getElementById('job-questions-submit')!.getBoundingClientRect();
    return { x, y };
  });

test('the page holds still under an open question while the run goes on, and each answer clicked at once is sent', async () => {
  const { context, page, problems } = await openSignedIn(app);
  const worker = new SimulatedJobWorker(app.standin, { stepMs: 30, script: () => SCRIPT });
  const stop = worker.start(20);
  try {
    const jobId = await startDrawingJob(page, app.url, { title: 'Throttled', file: 'a.dxf' });
    const cdp = await context.newCDPSession(page);
    await cdp.send('Emulation.setCPUThrottlingRate', { rate: 8 });
    for (let round = 0; round < ROUNDS; round += 1) {
      const submit = page.locator('#job-questions-submit');
      await submit.waitFor({ state: 'visible' });
      await submit.scrollIntoViewIfNeeded();
      const shown = await sendBox(page);
      // A line of the run arrives while the question waits.
      const line = `Still measuring, round ${round}.`;
      app.standin.db.insert('job_events', { job_id: jobId, kind: 'agent_message', message: line, payload: null });
      await page.locator('.rk-timeline', { hasText: line }).waitFor();
      expect(await sendBox(page)).toEqual(shown);
      // As a person (or the window's driver) does: at the place it shows, without waiting more.
      await page.locator(`#job-question-q${round}-option-1`).click({ force: true });
      await submit.click({ force: true });
      await expect
        .poll(() => app.standin.db.rows('job_questions').find((row) => row.job_id === jobId && row.round === round + 1)?.status, { timeout: 20_000 })
        .toBe('answered');
    }
    await cdp.send('Emulation.setCPUThrottlingRate', { rate: 1 });
    expect(problems).toEqual([]);
  } finally {
    stop();
    await context.close();
  }
});
