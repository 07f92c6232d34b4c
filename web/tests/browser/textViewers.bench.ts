// The window bench for long text outputs (tests/bench/textViewers.ts) in Chromium over the built
// application and the stand-in, for the same files: from the click on View, the first screen, the
// whole, the longest the page went without answering until 3 s after the whole, and the page's
// JavaScript heap after. Reports only:
//
//   cd web && npx tsx tests/browser/textViewers.bench.ts [name ...]
import { startStandin } from '../../standin/server';
import { FILES, GIVE_UP_MS, WATCH, type Watched } from '../bench/longOutputs';
import { launchChromium } from './chromium';
import { serveDist } from './serveDist';
import { routeToStandin, signIn } from './standinRoute';

async function main(): Promise<void> {
  const wanted = process.argv.slice(2);
  const site = await serveDist();
  const browser = await launchChromium();
  const standin = await startStandin();
  const rows: string[] = [];
  try {
    const owner = standin.createUser({ email: 'bench@example.test', password: 'bench-password' }).id;
    const done = new Date().toISOString();
    const [job] = standin.seed('jobs', { owner_id: owner, title: 'Long outputs', status: 'succeeded', started_at: done, finished_at: done, builtin_agent: null, instructions: 'Bench' });
    const jobId = String(job!.id);
    const files = FILES.filter(([name]) => wanted.length === 0 || wanted.includes(name)).map(([name, make]) => {
      const bytes = Buffer.from(make(), 'utf8');
      const path = `${jobId}/output/${name}`;
      standin.storage.put('job-artifacts', path, bytes, 'application/octet-stream');
      const [row] = standin.seed('job_artifacts', { job_id: jobId, kind: 'output', name, storage_path: path, mime_type: 'application/octet-stream', size_bytes: bytes.length });
      return { name, size: bytes.length, id: String(row!.id) };
    });
    for (const file of files) {
      // A fresh page for each file, as in the window.
      const context = await browser.newContext({ locale: 'en-GB', viewport: { width: 1440, height: 900 } });
      await routeToStandin(context, standin);
      const page = await context.newPage();
      await page.goto(site.url);
      await signIn(page, 'bench@example.test', 'bench-password');
      await page.goto(`${site.url}#/jobs/${jobId}`);
      await page.locator(`#view-${file.id}`).waitFor();
      await page.waitForTimeout(1_000);
      await page.evaluate(`(function () { ${WATCH} }).call(null, ${JSON.stringify(`view-${file.id}`)}, ${JSON.stringify(`viewer-${file.id}`)})`);
      const read = () => page.evaluate(() => (window as unknown as { __bench: Watched }).__bench);
      const started = Date.now();
      while ((await read()).whole === null && Date.now() - started < GIVE_UP_MS) await page.waitForTimeout(100);
      await page.waitForTimeout(3_000);
      const bench = await page.evaluate(() => {
        const watched = (window as unknown as { __bench: Watched & { stop: boolean } }).__bench;
        watched.stop = true;
        return watched;
      });
      const heap = await page.evaluate(() => (performance as unknown as { memory?: { usedJSHeapSize: number } }).memory?.usedJSHeapSize ?? 0);
      const ms = (value: number | null) => (value === null ? `> ${GIVE_UP_MS / 1000} s` : `${Math.round(value)} ms`);
      rows.push(`| ${file.name} | ${(file.size / 1e6).toFixed(1)} MB | ${ms(bench.shown)} | ${ms(bench.whole)} | ${Math.round(bench.maxGap)} ms, ending at ${Math.round(bench.gapEnd)} ms | ${Math.round(heap / 1e6)} MB |`);
      console.log(rows.at(-1));
      await context.close();
    }
  } finally {
    await browser.close();
    await standin.close();
    await site.close();
  }
  console.log('\nOpening long outputs in Chromium (1440×900), from the click on View.\n');
  console.log('| file | size | first screen | whole | longest stall (to 3 s after) | JavaScript heap |');
  console.log('|---|---|---|---|---|---|');
  for (const row of rows) console.log(row);
}

await main();
