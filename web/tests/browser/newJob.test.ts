// The new-job page in chromium against a stand-in: the kit's file picker, the shortcut, and the
// job with its stored input that the page leaves for.
import { expect, test } from 'vitest';
import { appWithStandin, signIn } from './standinRoute';

const app = appWithStandin();

test('files picked or dropped on the kit’s picker are uploaded with the job submitted by Ctrl+Enter', async () => {
  const { id: userId } = app.standin.createUser({ email: 'mei@example.test', password: 'mei-password' });
  app.standin.seed('builtin_agents', { id: 'tobin', name: { 'zh-CN': '钣金包', en: 'Pack' }, efforts: ['high'], default_effort: 'high', input_extensions: ['.dxf'] });
  app.standin.seed('workers', { owner_id: userId, name: 'bench', engines: ['codex'], capabilities: { builtin_agents: ['tobin'] }, last_heartbeat_at: new Date().toISOString() });

  const context = await app.context();
  const page = await context.newPage();
  const errors: string[] = [];
  page.on('pageerror', (error) => errors.push(error.message));
  page.on('console', (message) => {
    if (message.type() === 'error' && /Content Security Policy/i.test(message.text())) errors.push(message.text());
  });
  await page.goto(app.url);
  await signIn(page, 'mei@example.test', 'mei-password');

  await page.goto(`${app.url}#/jobs/new?agent=tobin`);
  await page.locator('#agent-tile-tobin[aria-pressed="true"]').waitFor();
  await page.locator('#new-job-artifacts input[type="file"]').setInputFiles([
    { name: 'bracket.DXF', mimeType: 'image/vnd.dxf', buffer: Buffer.from('0\nEOF\n') },
    { name: 'model.step', mimeType: 'application/step', buffer: Buffer.from('ISO-10303-21;') },
  ]);
  await page.getByText('已忽略不支持的文件：model.step').waitFor();
  await expect.poll(() => page.locator('.rk-file__name').allTextContents()).toEqual(['bracket.DXF']);
  // A file dropped on the picker joins the list; the same name dropped again does not.
  const dropped = await page.evaluateHandle(() => {
    const transfer = new DataTransfer();
    transfer.items.add(new File(['0\nEOF\n'], 'flat.dxf'));
    transfer.items.add(new File(['again'], 'bracket.DXF'));
    return transfer;
  });
  await page.locator('#new-job-artifacts .file-upload-area').dispatchEvent('drop', { dataTransfer: dropped });
  await expect.poll(() => page.locator('.rk-file__name').allTextContents()).toEqual(['bracket.DXF', 'flat.dxf']);
  await expect.poll(() => page.locator('#new-job-title input').getAttribute('placeholder')).toBe('钣金包 · bracket.DXF');

  await page.locator('#new-job-notes textarea').fill('Use 2 mm');
  await page.locator('#new-job-notes textarea').press('Control+Enter');
  await page.waitForURL(/#\/jobs\/[0-9a-f-]{36}$/);
  const jobId = new URL(page.url()).hash.slice('#/jobs/'.length);
  expect(app.standin.db.find('jobs', 'id', jobId)).toMatchObject({
    title: '钣金包 · bracket.DXF',
    status: 'queued',
    builtin_agent: 'tobin',
    options: { effort: 'high', locale: 'zh-CN', notes: 'Use 2 mm', ask_wait_minutes: 30 },
  });
  const [input, flat] = app.standin.db.rows('job_artifacts').filter((row) => row.job_id === jobId);
  expect(input).toMatchObject({ name: 'bracket.DXF', kind: 'input', mime_type: 'image/vnd.dxf', size_bytes: 6 });
  expect(flat).toMatchObject({ name: 'flat.dxf', kind: 'input', mime_type: null, size_bytes: 6 });
  expect(input!.storage_path).toMatch(new RegExp(`^${jobId}/input/[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}-bracket\\.DXF$`));
  expect(errors).toEqual([]);
  await context.close();
});
