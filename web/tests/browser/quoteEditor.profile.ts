// Profiles the third of three committed edits of a sheet of the quotation editor in Chromium, from
// the Enter to the painted sheet: the script's own time by function (an unminified build), the
// longer style, layout and paint passes, and the main thread's work by kind. Reports only:
//
//   cd web && [QE_SHEET=client] npx tsx tests/browser/quoteEditor.profile.ts [lines...]
//
// (200 and 1,000 lines without any.)
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { build } from 'vite';
import { armEditClock, documentOf, quantities } from '../editBench';
import { harnessPage } from '../harnessPage';
import { launchChromium } from './chromium';
import { serveDist } from './serveDist';

const sizes = process.argv.slice(2).map(Number).filter((n) => n > 0);
const dir = mkdtempSync(join(tmpdir(), 'corvane-qe-profile-'));
await build({
  configFile: join(import.meta.dirname, '../../vite.config.ts'),
  root: join(import.meta.dirname, 'quote-editor-page'),
  logLevel: 'warn',
  plugins: [harnessPage()],
  build: { outDir: dir, emptyOutDir: true, chunkSizeWarningLimit: 8192, minify: false },
});
const site = await serveDist(dir);
const browser = await launchChromium();
const sheet = process.env.QE_SHEET === 'client' ? 'client' : 'internal';
for (const lines of sizes.length ? sizes : [200, 1000]) {
  const page = await browser.newPage({ viewport: { width: 1280, height: 900 } });
  await page.goto(site.url);
  await page.locator('body[data-ready="true"]').waitFor({ state: 'attached' });
  await page.evaluate((text) => (window as unknown as { qeHarness: { open(text: string): Promise<void> } }).qeHarness.open(text), JSON.stringify(documentOf(lines)));
  await page.locator('#qe-doc-client [data-f="draft.items.0.quantity"]').waitFor({ timeout: 120_000 });
  const quantity = quantities();
  const cdp = await page.context().newCDPSession(page);
  for (let run = 0; run < 3; run += 1) {
    await page.locator(`#qe-tab-${sheet}`).click();
    await page.locator(`#qe-doc-${sheet} [data-f="draft.items.0.quantity"]`).first().click();
    const input = page.locator(`#qe-doc-${sheet} #qe-inline`);
    await input.fill(String(quantity.next().value + 100 * run));
    await page.evaluate(armEditClock, sheet);
    const last = run === 2;
    if (last) {
      await cdp.send('Profiler.enable');
      await cdp.send('Profiler.setSamplingInterval', { interval: 200 });
      await cdp.send('Profiler.start');
      await cdp.send('Tracing.start', { categories: 'devtools.timeline,blink.user_timing', transferMode: 'ReturnAsStream' });
    }
    await page.evaluate(() => window.addEventListener('keydown', () => performance.mark('qe-enter'), { capture: true, once: true }));
    await page.keyboard.press('Enter');
    const ms = await page.evaluate(() => (window as unknown as { qeBench: Promise<number> }).qeBench);
    console.log(`${lines} lines, ${sheet}: edit ${ms.toFixed(1)} ms`);
    if (!last) {
      await page.waitForTimeout(lines * 8 + 200);
      continue;
    }
    const { profile } = await cdp.send('Profiler.stop');
    const events: { name: string; ph: string; dur?: number; tid: number; ts: number; cat: string }[] = [];
    const done = new Promise<string>((resolve) => cdp.once('Tracing.tracingComplete', (e) => resolve(e.stream as string)));
    await cdp.send('Tracing.end');
    const stream = await done;
    let text = '';
    for (;;) {
      const chunk = await cdp.send('IO.read', { handle: stream });
      text += chunk.data;
      if (chunk.eof) break;
    }
    events.push(...(JSON.parse(text).traceEvents ?? JSON.parse(text)));
    const enter = events.find((e) => e.name === 'qe-enter')!.ts;
    const end = enter + ms * 1000;
    const inWindow = (ts: number) => ts >= enter && ts <= end;
    // Self time by function.
    const self = new Map<string, number>();
    const byId = new Map(profile.nodes.map((node) => [node.id, node]));
    const dt = profile.timeDeltas ?? [];
    let ts = profile.startTime;
    profile.samples?.forEach((id, k) => {
      ts += dt[k] ?? 0;
      if (!inWindow(ts)) return;
      const node = byId.get(id)!;
      const f = node.callFrame;
      const name = `${f.functionName || '(anon)'} ${f.url.split('/').pop()}:${f.lineNumber}`;
      self.set(name, (self.get(name) ?? 0) + (dt[k + 1] ?? 0) / 1000);
    });
    console.log('  script self time (ms):');
    for (const [name, t] of [...self].sort((a, b) => b[1] - a[1]).slice(0, 30)) console.log(`    ${t.toFixed(1).padStart(8)}  ${name}`);
    const kinds = new Map<string, number>();
    for (const e of events) {
      if (e.ph !== 'X' || !e.dur || !inWindow(e.ts)) continue;
      if (!['UpdateLayoutTree', 'Layout', 'Paint', 'PrePaint', 'Layerize', 'ParseHTML', 'HitTest', 'MajorGC', 'MinorGC', 'FunctionCall', 'EventDispatch', 'RunTask', 'Commit', 'UpdateLayer', 'IntersectionObserverController::computeIntersections', 'ScrollLayer', 'EvaluateScript', 'v8.run', 'TimerFire', 'FireAnimationFrame'].includes(e.name)) continue;
      kinds.set(e.name, (kinds.get(e.name) ?? 0) + e.dur / 1000);
    }
    console.log('  passes over 2 ms (ms after the Enter, ms):');
    for (const e of events) {
      if (e.ph === 'X' && inWindow(e.ts) && ['UpdateLayoutTree', 'Layout', 'PrePaint', 'Paint', 'MinorGC', 'MajorGC'].includes(e.name) && (e.dur ?? 0) > 2000)
        console.log(`    ${((e.ts - enter) / 1000).toFixed(1).padStart(8)}  ${e.name} ${((e.dur ?? 0) / 1000).toFixed(1)}`);
    }
    console.log('  main thread by kind (ms, nested kinds overlap):');
    for (const [name, t] of [...kinds].sort((a, b) => b[1] - a[1])) console.log(`    ${t.toFixed(1).padStart(8)}  ${name}`);
  }
  await page.close();
}
await browser.close();
await site.close();
rmSync(dir, { recursive: true, force: true });
