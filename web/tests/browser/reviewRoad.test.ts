// A reviewer's road in chromium, against the stand-in and the simulated worker: on a succeeded
// pack job a pin goes on a part's drawing, its comment keeps the view's snapshot and takes a
// file, a whole-job comment joins it, the revision is sent through the dialog and watched while
// it runs, the agent's answer to each comment is read in the result, and the comment the agent
// did not reach is put back among the drafts. Beside it, the files a draft takes and refuses,
// and a pinned comment discarded with the review.
import type { Page } from 'playwright-core';
import { expect, test } from 'vitest';
import { dxfDrawing, rectangle } from '../../standin/madeFiles/dxfDrawing';
import { revisionScript } from '../../standin/revisionScript';
import type { Standin } from '../../standin/server';
import { SimulatedJobWorker } from '../../standin/simulatedJobWorker';
import { samplePack } from '../packFixture';
import { png } from './pngImage';
import { appWithStandin, BUILT_BACKEND, openSignedIn } from './standinRoute';

const PIN_COMMENT = 'The hole sits too close to the bend';
const WHOLE_COMMENT = 'Use 2 mm sheet throughout';

let rootId = '';
let attachId = '';
let discardId = '';
const keptIds: string[] = [];
const app = appWithStandin((standin) => {
  const userId = standin.createUser({ email: 'ada@example.test', password: 'ada-password' }).id;
  standin.seed('builtin_agents', { id: 'tobin', name: { 'zh-CN': '钣金包', en: 'Pack' }, efforts: ['high'], default_effort: 'high', input_extensions: ['.dxf'] });
  rootId = seedPackTask(standin, userId, 'Frame');
  attachId = seedPackTask(standin, userId, 'Bracket');
  discardId = seedPackTask(standin, userId, 'Hinge');
  for (const title of ['Bracket en', 'Bracket zh']) {
    const id = seedPackTask(standin, userId, title);
    standin.seed('job_comments', { task_id: id, job_id: id, body: 'Bend P-1 at 90°', anchor: null });
    keptIds.push(id);
  }
});

/** A succeeded pack task whose part P-1 has a PNG drawing; its id. */
function seedPackTask(standin: Standin, ownerId: string, title: string): string {
  const root = standin.seed('jobs', { owner_id: ownerId, title, builtin_agent: 'tobin', status: 'succeeded', options: { locale: 'en' }, finished_at: new Date().toISOString() })[0]!;
  const id = root.id as string;
  const pack = samplePack();
  pack.parts[0].files.drawing = 'P-1.png';
  const files: Record<string, string | Uint8Array> = { 'pack.json': JSON.stringify(pack), 'P-1.png': png(200, 100), 'flats/P-1.dxf': dxfDrawing(rectangle(420, 300)), 'flats/P-10.dxf': dxfDrawing(rectangle(100, 50)) };
  for (const [name, bytes] of Object.entries(files)) {
    const path = `${id}/output/${name}`;
    standin.storage.put('job-artifacts', path, Buffer.from(bytes));
    standin.seed('job_artifacts', { job_id: id, kind: 'output', name, storage_path: path, size_bytes: bytes.length });
  }
  return id;
}


/** Opens part P-1 and pins its drawing in the middle; the drawing's viewer. */
async function pinOnDrawing(page: Page) {
  await page.locator('tr[data-part="P-1"]').click();
  const drawing = page.locator('#pack-view-drawing .rk-viewer');
  await drawing.locator('img').waitFor({ state: 'visible' });
  await drawing.locator('.rk-pin-tool').click();
  await drawing.locator('.rk-viewer__canvas').click();
  return drawing;
}

const comments = (taskId = rootId) => app.standin.db.rows('job_comments').filter((row) => row.task_id === taskId);
const fileNames = (row: { files?: unknown }) => (row.files as { name: string }[]).map((file) => file.name);

test('a reviewer pins a comment, sends the revision, reads the answers and puts back what was not reached', async () => {
  const { context, page, problems } = await openSignedIn(app);
  // The run reaches the first comment only, so the whole-job one is left for put back.
  const worker = new SimulatedJobWorker(app.standin, { stepMs: 200, script: (job) => revisionScript(app.standin, job, { reach: 1 }) });
  const stop = worker.start(100);
  try {
    await page.goto(`${app.url}#/jobs/${rootId}`);
    await page.locator('#pack-overview').waitFor();
    await page.locator('#version-review').click();
    await page.locator('#review-empty').waitFor();

    // A pin on the drawing of P-1: the panel asks for its comment, with the view's snapshot.
    const drawing = await pinOnDrawing(page);
    const asked = page.locator('#review-anchored-comment');
    await asked.locator('.rk-review-comment__where', { hasText: /^Part P-1 · Drawing · point \(\d+, \d+\)$/ }).waitFor();
    await asked.locator('img.rk-review-snapshot').waitFor();
    expect(await asked.locator('img.rk-review-snapshot').evaluate((image: HTMLImageElement) => image.naturalWidth > 0)).toBe(true);
    await page.locator('#review-anchored-body').fill(PIN_COMMENT);
    await page.locator('#review-anchored-save').click();
    await asked.waitFor({ state: 'detached' });

    // Saved on the job with its point; the snapshot follows as the comment's first file.
    const draft = page.locator('#review-drafts > li').first();
    await draft.locator('.rk-review-files', { hasText: 'snapshot.png' }).waitFor();
    const [pinned] = comments();
    expect(pinned).toMatchObject({ job_id: rootId, body: PIN_COMMENT, anchor: { kind: 'part', view: 'drawing', target: 'part:P-1', label: 'P-1', file: 'P-1.png', space: 'image' } });
    const [snapshot] = comments()[0]!.files as { path: string; name: string }[];
    expect(snapshot!.name).toBe('snapshot.png');
    expect(app.standin.storage.get('job-artifacts', snapshot!.path)!.subarray(0, 4).toString('latin1')).toBe('\x89PNG');
    // Its numbered pin now stands on the drawing.
    await drawing.locator('.rk-pin', { hasText: '1' }).waitFor();

    // A photo attached through the panel.
    await draft.locator('.rk-comment-files').setInputFiles([{ name: 'bend-photo.png', mimeType: 'image/png', buffer: Buffer.from(png(8, 8)) }]);
    await draft.locator('.rk-review-files', { hasText: 'bend-photo.png' }).waitFor();
    expect(fileNames(comments()[0]!)).toEqual(['snapshot.png', 'bend-photo.png']);

    // A whole-job comment beside it; the scope names the part and the whole job.
    await page.locator('#review-add-whole').click();
    await page.locator('#review-new-body').fill(WHOLE_COMMENT);
    await page.locator('#review-new-save').click();
    await page.locator('#review-drafts > li').nth(1).locator('.rk-review-comment__body', { hasText: WHOLE_COMMENT }).waitFor();
    expect(await page.locator('#review-scope').textContent()).toContain('part P-1');

    // The revision through its dialog.
    await page.locator('#review-submit', { hasText: 'Submit comments (2) as R1' }).click();
    await page.locator('#revision-dialog').waitFor();
    expect(await page.locator('#revision-parts').textContent()).toBe('P-1');
    await page.locator('#revision-whole').waitFor();
    await page.locator('#revision-start:not([disabled])').click();
    await page.locator('#revision-dialog').waitFor({ state: 'detached' });
    await page.locator('#version-chip-1[aria-pressed="true"]').waitFor();

    // The run, live on its timeline, then its result.
    await page.locator('#job-tab-timeline').click();
    await page.locator('.rk-timeline', { hasText: 'Revising by 2 comment(s) and 1 part(s).' }).waitFor({ timeout: 20_000 });
    await page.locator('#job-tab-result').click({ timeout: 20_000 });
    const replies = page.locator('#revision-comments > li');
    await replies.first().waitFor();
    expect(await replies.count()).toBe(2);
    const reached = replies.nth(0);
    expect(await reached.locator('.rk-revision-comments__text').textContent()).toBe(PIN_COMMENT);
    expect(await reached.locator('[data-status]').evaluateAll((tags) => tags.map((tag) => tag.getAttribute('data-status')))).toEqual(['done']);
    // The agent was handed both of the comment's files.
    expect(await reached.locator('.rk-answer__reply').textContent()).toBe('Reply: Done as asked. Looked at snapshot.png, bend-photo.png.');
    const missed = replies.nth(1);
    expect(await missed.locator('.rk-revision-comments__head').textContent()).toBe('2 Whole job');
    expect(await missed.locator('[data-status]').evaluateAll((tags) => tags.map((tag) => tag.getAttribute('data-status')))).toEqual(['none', 'not-reached']);
    expect(await page.locator('#revision-warnings [data-code="simulated_revision"]').textContent()).toBe("The local trial's simulated agent made this revision: its replies say what it changed and what it did not.");

    // Put back: the whole-job comment is a draft again, on R1.
    expect(await page.locator('#revision-not-reached li').allTextContents()).toEqual(['Comment 2 · Whole job']);
    await page.locator('#revision-put-back:not([disabled])').click();
    await page.locator('#revision-put-back[disabled]', { hasText: 'Back in drafts' }).waitFor();
    expect(await page.locator('#revision-put-back-said').textContent()).toBe('1 comment(s) are drafts again, on R1: open Review to change and submit them');
    const r1 = app.standin.db.rows('jobs').find((row) => row.revision_of === rootId)!;
    const drafts = comments().filter((row) => row.submitted_in === null);
    expect(drafts.map((row) => [row.body, row.anchor, row.job_id])).toEqual([[WHOLE_COMMENT, null, r1.id]]);

    // Review on R1: the put-back draft, and below the submitted comments with the agent's answers.
    await page.locator('#version-review').click();
    await page.locator('#review-drafts > li .rk-review-comment__body', { hasText: WHOLE_COMMENT }).waitFor();
    const submitted = page.locator('#review-submitted li.rk-review-comment--submitted');
    await submitted.nth(1).waitFor();
    expect(await submitted.nth(0).locator('.rk-answer__reply').textContent()).toBe('Reply: Done as asked. Looked at snapshot.png, bend-photo.png.');
    expect(await submitted.nth(1).locator('[data-status]').evaluateAll((tags) => tags.map((tag) => tag.getAttribute('data-status')))).toEqual(['none', 'not-reached']);
    expect(problems).toEqual([]);
  } finally {
    stop();
    await context.close();
  }
}, 120_000);

/** The size the hosted storage takes a file up to; the program names it and measures nothing itself. */
const STORAGE_LIMIT = 50 * 1024 * 1024;

test('files attached to a draft: one taken, too many refused at once, one beyond 50 MB refused by the storage', async () => {
  const { context, page, problems } = await openSignedIn(app);
  // The stand-in keeps no size limit: uploads beyond it are answered here, as the hosted storage answers them.
  await context.route(`${BUILT_BACKEND}/storage/v1/object/job-artifacts/**`, async (route) => {
    const body = route.request().postDataBuffer();
    if (route.request().method() !== 'POST' || !body || body.length <= STORAGE_LIMIT) return route.fallback();
    await route.fulfill({ status: 400, contentType: 'application/json', body: JSON.stringify({ statusCode: '413', error: 'Payload too large', message: 'The object exceeded the maximum allowed size' }) });
  });
  const toast = (text: string) => page.locator('ix-toast', { hasText: text });
  const stored = () => app.standin.storage.paths('job-artifacts').filter((path) => path.startsWith(`${attachId}/review/`));
  try {
    await page.goto(`${app.url}#/jobs/${attachId}`);
    await page.locator('#version-review').click();
    await page.locator('#review-add-whole').click();
    await page.locator('#review-new-body').fill('Deburr every edge');
    await page.locator('#review-new-save').click();
    const draft = page.locator('#review-drafts > li').first();
    await draft.waitFor();
    expect(await draft.locator('.rk-comment-attach').getAttribute('title')).toBe('At most 10 files per comment, 50 MB each');

    // One file, uploaded under the comment's folder and listed by its name.
    await draft.locator('.rk-comment-files').setInputFiles([{ name: 'edge.png', mimeType: 'image/png', buffer: Buffer.from(png(8, 8)) }]);
    await draft.locator('.rk-review-files', { hasText: 'edge.png' }).waitFor();
    expect(fileNames(comments(attachId)[0]!)).toEqual(['edge.png']);
    expect(stored()).toHaveLength(1);

    // Ten more than the nine left: refused before anything goes up.
    const ten = Array.from({ length: 10 }, (_, i) => ({ name: `photo-${i}.png`, mimeType: 'image/png', buffer: Buffer.from(png(4, 4)) }));
    await draft.locator('.rk-comment-files').setInputFiles(ten);
    await toast('A comment takes at most 10 files: this one can take 9 more').waitFor({ state: 'attached' });
    expect(stored()).toHaveLength(1);

    // A file past the limit: the storage's refusal is told, and the comment keeps what it had.
    // Made in the page: a file from disk reaches the route without its bytes.
    await draft.locator('.rk-comment-files').evaluate((input: HTMLInputElement, size) => {
      const picked = new DataTransfer();
      picked.items.add(new File([new Uint8Array(size)], 'scan.tif', { type: 'image/tiff' }));
      input.files = picked.files;
      input.dispatchEvent(new Event('change', { bubbles: true }));
    }, STORAGE_LIMIT + 1024 * 1024);
    await toast('The object exceeded the maximum allowed size').waitFor({ state: 'attached' });
    await draft.locator('.rk-comment-attach:not([disabled])').waitFor();
    expect(await draft.locator('.rk-review-file').allTextContents()).toEqual([expect.stringContaining('edge.png')]);
    expect(fileNames(comments(attachId)[0]!)).toEqual(['edge.png']);
    expect(stored()).toHaveLength(1);
    expect(problems).toEqual([]);
  } finally {
    await context.close();
  }
}, 60_000);

// The comments' read failing while a draft is under edit (the backend down, or answering 503),
// and the window taking focus again after the list went stale: the draft and its editor stay,
// with the text typed into it, under a note that the list could not be refreshed.
test.each([
  { locale: 'en', outage: 503, note: /^Service unavailable.*Showing what was last read .+\.\s*Retry$/s, kept: 'Bend P-1 at 45°, not 90°' },
  { locale: 'zh-CN', outage: 'unreachable', note: /^无法连接服务器.*显示的是.+读取的内容。\s*重试$/s, kept: '折弯 P-1 改为 45°' },
] as const)('a draft under edit keeps its typed text when the comments cannot be read again on focus ($locale, $outage)', async ({ locale, outage, note, kept }) => {
  const taskId = keptIds[locale === 'en' ? 0 : 1]!;
  const { context, page, problems } = await openSignedIn(app);
  try {
    await page.clock.install();
    await page.evaluate((stored) => localStorage.setItem('corvane-locale', stored), locale);
    await page.goto(`${app.url}#/jobs/${taskId}`);
    await page.reload();
    await page.locator('#pack-overview').waitFor();
    await page.locator('#version-review').click();
    const draft = page.locator('#review-drafts > li').first();
    await draft.locator('.rk-comment-edit').click();
    const body = draft.locator('textarea');
    await body.fill(kept);

    await page.route(/\/rest\/v1\/job_comments/, (route) =>
      outage === 503 ? route.fulfill({ status: 503, contentType: 'application/json', body: JSON.stringify({ message: 'Service unavailable' }) }) : route.abort('connectionrefused'),
    );
    // Past the list's freshness, the window is focused again: the list is asked again, and fails.
    await page.clock.fastForward(60_000);
    await page.evaluate(() => window.dispatchEvent(new Event('focus')));
    const stale = page.locator('#review-read-stale');
    await stale.waitFor({ timeout: 20_000 });
    expect(await stale.innerText()).toMatch(note);
    expect(await page.locator('#review-read-error').count()).toBe(0);
    expect(await body.inputValue()).toBe(kept);

    // Retry while it still fails says so; once the backend answers, the note goes and the text stays.
    await page.locator('#review-read-stale-retry').click();
    await page.locator('ix-toast', { hasText: locale === 'en' ? 'Refresh failed' : '刷新失败' }).first().waitFor({ timeout: 20_000 });
    await page.unroute(/\/rest\/v1\/job_comments/);
    await page.clock.fastForward(1_000);
    await page.locator('#review-read-stale-retry').click();
    await stale.waitFor({ state: 'detached', timeout: 20_000 });
    expect(await body.inputValue()).toBe(kept);
    expect(problems).toEqual([]);
  } finally {
    await context.close();
  }
}, 60_000);

test('a pinned comment discarded on closing the review is gone when the review opens again', async () => {
  const { context, page, problems } = await openSignedIn(app);
  try {
    await page.goto(`${app.url}#/jobs/${discardId}`);
    await page.locator('#version-review').click();
    const drawing = await pinOnDrawing(page);
    await page.locator('#review-anchored-body').fill('Not kept');

    await page.locator('#review-close').click();
    await page.locator('ix-modal ix-button', { hasText: 'Discard comment' }).click();
    await page.locator('#review-panel').waitFor({ state: 'detached' });
    await page.locator('#version-review').click();
    await page.locator('#review-empty').waitFor();
    expect(await page.locator('#review-anchored-comment').count()).toBe(0);
    expect(await drawing.locator('.rk-pin').count()).toBe(0);
    expect(comments(discardId)).toEqual([]);
    expect(problems).toEqual([]);
  } finally {
    await context.close();
  }
}, 60_000);
