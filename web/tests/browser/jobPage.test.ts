// The user's road through a job in chromium, against the stand-in through real supabase-js and
// the app served from dist: sign in, start a job with an input file, follow its timeline live
// while the simulated worker plays its script, answer the agent's question, open every output
// in its viewer, browse an archive output, "Download all", run it again, and delete a failed
// version and the tasks.
import { readFile } from 'node:fs/promises';
import { unzipSync, zipSync } from 'fflate';
import type { Page } from 'playwright-core';
import { expect, test } from 'vitest';
import { SimulatedJobWorker, type JobScriptStep } from '../../standin/simulatedJobWorker';
import { png } from './pngImage';
import { appWithStandin, openSignedIn, startDrawingJob, submitNewJob } from './standinRoute';

const encode = (text: string) => new TextEncoder().encode(text);
const OUTPUTS: Record<string, Uint8Array> = {
  'report.html': encode('<!doctype html><html><body><h1>Bracket report</h1><p>Two plates.</p><script>window.owned = true</script></body></html>'),
  'notes.md': encode('# Cut notes\n\n- 2 plates of **3 mm**\n'),
  'preview.png': png(120, 80),
  'flats.zip': zipSync({ 'flats/p1.md': encode('# Flat one'), 'flats/p2.md': encode('# Flat two') }),
};

// The run the worker plays: messages, a tool call with its result, a round of questions, the
// outputs and the success. Each step waits a little, so the page sees them arrive one by one.
const LIVE_ROAD: JobScriptStep[] = [
  { kind: 'event', event: 'progress', message: 'Downloaded 1 input file(s)', payload: { code: 'inputs_downloaded', count: 1, files: 'bracket.dxf' } },
  { kind: 'event', event: 'agent_message', message: 'Reading **the drawing**.' },
  { kind: 'event', event: 'tool_call', message: 'Read bracket.dxf', payload: { tool_call_id: 't1', tool_kind: 'read', input: { path: 'bracket.dxf' } } },
  { kind: 'event', event: 'tool_result', message: '', payload: { tool_call_id: 't1', output: '2 entities' } },
  { kind: 'ask', questions: [{ id: 'q1', question: 'Which thickness?', options: [{ label: '2 mm' }, { label: '3 mm' }], recommended: 0 }] },
  { kind: 'event', event: 'agent_message', message: 'Cutting from 3 mm.' },
  ...Object.entries(OUTPUTS).map(([name, bytes]): JobScriptStep => ({ kind: 'output', name, bytes })),
  { kind: 'event', event: 'progress', message: 'Uploaded 4 output file(s)', payload: { code: 'outputs_uploaded', count: 4 } },
  { kind: 'succeed', summary: 'Two plates, **3 mm**.' },
];
const FAILING: JobScriptStep[] = [
  { kind: 'event', event: 'agent_message', message: 'Looking for drawings.' },
  { kind: 'fail', error: 'exit status 2' },
];

let userId = '';
const app = appWithStandin((standin) => {
  userId = standin.createUser({ email: 'ada@example.test', password: 'ada-password' }).id;
  standin.seed('builtin_agents', { id: 'tobin', name: { 'zh-CN': '钣金包', en: 'Pack' }, efforts: ['high'], default_effort: 'high', input_extensions: ['.dxf'] });
});

const timelineText = (page: Page) => page.locator('.rk-timeline').innerText();
const artifactId = (name: string) => app.standin.db.rows('job_artifacts').find((row) => row.name === name && row.kind === 'output')!.id as string;

test('a job from its start to its outputs, run again, and deleted', async () => {
  const { context, page, problems } = await openSignedIn(app, {
    context: { acceptDownloads: true },
    consoleError: (text) => /Content Security Policy/i.test(text),
  });
  page.on('dialog', (dialog) => void dialog.dismiss());
  const worker = new SimulatedJobWorker(app.standin, { stepMs: 250, script: (job) => (job.metadata as { rerun_of?: string })?.rerun_of ? FAILING : LIVE_ROAD });
  const stop = worker.start(100);
  try {
    // A new job with its drawing.
    const jobId = await startDrawingJob(page, app.url, { title: 'Bracket', file: 'bracket.dxf' });

    // The timeline grows while the worker plays: the message, then the tool call with its result.
    await page.locator('#job-tab-timeline[aria-selected="true"]').waitFor();
    await page.locator('.rk-timeline strong', { hasText: 'the drawing' }).waitFor();
    await expect.poll(() => timelineText(page)).toContain('Downloaded 1 input file(s): bracket.dxf');
    await page.locator('.rk-tl[data-kind="tool_call"]', { hasText: 'Read bracket.dxf' }).waitFor();
    expect(await page.locator('#job-live').isVisible()).toBe(true);
    expect(await page.locator('#job-inputs .rk-artifact__name').allTextContents()).toEqual(['bracket.dxf']);

    // The question round: the header says the job needs input; 3 mm is sent.
    await page.locator('#job-questions').waitFor();
    await page.locator('ix-content-header .rk-status--waiting').waitFor();
    await page.locator('#job-question-q1-option-1').click();
    await page.locator('#job-questions-submit').click();
    await page.locator('#job-questions').waitFor({ state: 'detached' });
    expect(app.standin.db.rows('job_questions').find((row) => row.job_id === jobId)).toMatchObject({ status: 'answered', answers: [{ id: 'q1', choice: 1, text: null }] });
    await page.locator('#job-questions-history', { hasText: '3 mm' }).waitFor();

    // Done: the result opens, with the agent's reply; the four outputs are listed.
    await page.locator('#job-tab-result[aria-selected="true"]').waitFor({ timeout: 20_000 });
    await page.locator('#job-agent-reply strong', { hasText: '3 mm' }).waitFor();
    await expect.poll(() => page.locator('#job-outputs .rk-artifact__name').allTextContents()).toEqual(['report.html', 'notes.md', 'preview.png', 'flats.zip']);
    await page.locator('#job-tab-timeline').click();
    await expect.poll(() => timelineText(page)).toContain('Uploaded 4 output file(s)');
    expect(await page.locator('#job-live').count()).toBe(0);

    // Each output in its viewer tab: the report sanitised, the notes, the picture.
    await page.locator(`#view-${artifactId('report.html')}`).click();
    await page.locator(`#viewer-${artifactId('report.html')} h1`, { hasText: 'Bracket report' }).waitFor();
    expect(await page.evaluate(() => (window as unknown as { owned?: boolean }).owned)).toBeUndefined();
    await page.locator(`#view-${artifactId('notes.md')}`).click();
    await page.locator(`#viewer-${artifactId('notes.md')} h1`, { hasText: 'Cut notes' }).waitFor();
    await page.locator(`#view-${artifactId('preview.png')}`).click();
    const image = page.locator(`#viewer-${artifactId('preview.png')} img`);
    await image.waitFor({ state: 'visible' });
    expect(await image.evaluate((element: HTMLImageElement) => [element.naturalWidth, element.naturalHeight])).toEqual([120, 80]);

    // The archive, listed in memory by the archive worker; an entry in a tab of its own.
    const zipId = artifactId('flats.zip');
    await page.locator(`#browse-${zipId}`).click();
    await page.locator(`#archive-${zipId}`, { hasText: '2 file(s), 2 viewable' }).waitFor();
    await page.locator(`#archive-${zipId}-view-1`).click();
    await page.locator(`#viewer-${zipId}-1 h1`, { hasText: 'Flat two' }).waitFor();
    expect(await page.locator('[role="tab"]').evaluateAll((tabs) => tabs.map((tab) => tab.textContent))).toEqual([
      'Result',
      'Execution',
      'report.html',
      'notes.md',
      'preview.png',
      'flats.zip',
      'p2.md',
    ]);

    // "Download all": one ZIP of the four outputs, byte for byte.
    const [download] = await Promise.all([page.waitForEvent('download'), page.locator('#download-all-outputs').click()]);
    expect(download.suggestedFilename()).toBe('Bracket outputs.zip');
    const entries = unzipSync(new Uint8Array(await readFile((await download.path())!)));
    expect(Object.keys(entries)).toEqual(Object.keys(OUTPUTS));
    for (const [name, bytes] of Object.entries(OUTPUTS)) expect(Buffer.from(entries[name]!).equals(Buffer.from(bytes)), name).toBe(true);

    // Run again: the new-job page comes filled in; this run fails, and its error shows.
    await page.locator('#job-rerun-btn').click();
    await page.locator('#new-job-rerun-of').waitFor();
    const rerunId = await submitNewJob(page);
    expect(rerunId).not.toBe(jobId);
    await page.locator('#job-error', { hasText: 'exit status 2' }).waitFor({ timeout: 20_000 });

    // Delete the failed run: asked first, then gone, back on the list.
    await page.locator('#job-delete-btn').click();
    await page.locator('ix-modal').getByText('The job will be permanently deleted', { exact: false }).waitFor();
    await page.locator('ix-modal ix-button', { hasText: 'Delete job' }).click();
    await page.waitForURL(/#\/jobs$/);
    expect(app.standin.db.find('jobs', 'id', rerunId)).toBeUndefined();

    // A revision of the first job that failed on its worker: deleted on its own, the task stays.
    const failed = app.standin.seed('jobs', { owner_id: userId, title: 'Bracket', builtin_agent: 'tobin', revision_of: jobId, revision_no: 1, revision_kind: 'agent', base_job_id: jobId, status: 'failed', error: 'exit status 3' })[0]!;
    await page.goto(`${app.url}#/jobs/${failed.id}`);
    await page.waitForURL(new RegExp(`#/jobs/${jobId}\\?v=1$`));
    await page.locator('#version-chip-1[aria-pressed="true"]').waitFor();
    await page.locator('#version-delete').click();
    await page.locator('ix-modal ix-button', { hasText: 'Delete R1' }).click();
    await page.waitForURL(new RegExp(`#/jobs/${jobId}$`));
    await page.locator('#version-chip-1').waitFor({ state: 'detached' });
    expect(app.standin.db.find('jobs', 'id', failed.id)).toBeUndefined();

    // And the task itself, with its files.
    await page.locator('#job-delete-btn').click();
    await page.locator('ix-modal ix-button', { hasText: 'Delete job' }).click();
    await page.waitForURL(/#\/jobs$/);
    expect(app.standin.db.find('jobs', 'id', jobId)).toBeUndefined();
    expect(app.standin.storage.paths('job-artifacts').filter((path) => path.startsWith(`${jobId}/`))).toEqual([]);
    expect(problems).toEqual([]);
  } finally {
    stop();
    await context.close();
  }
}, 120_000);
