import { armEditClock, armOpenClock, armSwitchClock, documentOf, quantities } from '../editBench';
import { buildHarness } from './buildKitHarness';
import { launchChromium } from './chromium';
import { serveDist } from './serveDist';
const lines = Number(process.env.LINES ?? 1000);
const harness = await buildHarness('quote-editor-page');
const site = await serveDist(harness.dir);
const browser = await launchChromium();
const page = await browser.newPage({ viewport: { width: 1280, height: 900 } });
await page.goto(site.url);
await page.locator('body[data-ready="true"]').waitFor({ state: 'attached' });
const cdp = await page.context().newCDPSession(page);
await cdp.send('Performance.enable');
const metrics = async () => Object.fromEntries((await cdp.send('Performance.getMetrics')).metrics.map((m) => [m.name, m.value]));
const diff = (a: Record<string, number>, b: Record<string, number>) => ['LayoutCount', 'RecalcStyleCount', 'LayoutDuration', 'RecalcStyleDuration', 'ScriptDuration', 'TaskDuration'].map((k) => `${k}=${(b[k]! - a[k]!).toFixed(3)}`).join(' ');
async function trace<T>(label: string, run: () => Promise<T>): Promise<T> {
  const m0 = await metrics();
  await cdp.send('Tracing.start', { categories: process.env.CATS ?? 'devtools.timeline,blink,blink.user_timing,disabled-by-default-devtools.timeline', transferMode: 'ReturnAsStream' });
  const out = await run();
  const done = new Promise<string>((resolve) => cdp.once('Tracing.tracingComplete', (e) => resolve(e.stream as string)));
  await cdp.send('Tracing.end');
  const stream = await done;
  let text = '';
  for (;;) { const c = await cdp.send('IO.read', { handle: stream }); text += c.data; if (c.eof) break; }
  const m1 = await metrics();
  const parsed = JSON.parse(text); const events = (parsed.traceEvents ?? parsed) as any[];
  console.log(`== ${label}: ${JSON.stringify(out)}\n  ${diff(m0, m1)}`);
  const counts = new Map<number, number>(); for (const e of events) if (e.name === 'UpdateLayoutTree') counts.set(e.tid, (counts.get(e.tid) ?? 0) + 1);
  const tid = [...counts].sort((a, b) => b[1] - a[1])[0]?.[0];
  const t0 = Math.min(...events.filter((e) => e.tid === tid && e.ts).map((e) => e.ts));
  for (const e of events.filter((e) => e.tid === tid && e.ph === 'X' && e.dur > Number(process.env.MIN ?? 8000)).sort((a, b) => a.ts - b.ts)) {
    if (['ThreadControllerImpl::RunTask', 'RunTask'].includes(e.name) && e.dur < 30000) continue;
    const a = e.args?.beginData ?? e.args?.data ?? e.args ?? {};
    const s = JSON.stringify(a).slice(0, 200);
    console.log(`  ${((e.ts - t0) / 1000).toFixed(1).padStart(8)} ${(e.dur / 1000).toFixed(1).padStart(7)} ${e.name} ${s}`);
  }
  return out;
}
const doc = documentOf(lines);
await page.evaluate(armOpenClock);
const opened = await trace('open', async () => {
  await page.evaluate((text) => (window as any).qeHarness.open(text), JSON.stringify(doc));
  await page.locator('#qe-doc-client [data-f="draft.items.0.quantity"]').waitFor({ timeout: 120_000 });
  return page.evaluate(() => (window as any).qeOpen);
});
const settle = lines * 8 + 200;
await page.waitForTimeout(settle);
const q = quantities();
async function edit(sheet: 'client' | 'internal') {
  await page.locator(`#qe-tab-${sheet}`).click();
  await page.locator(`#qe-doc-${sheet} [data-f="draft.items.0.quantity"]`).first().click();
  const input = page.locator(`#qe-doc-${sheet} #qe-inline`);
  await input.fill(String(q.next().value));
  await page.evaluate(armEditClock, sheet);
  await input.press('Enter');
  return page.evaluate(() => (window as any).qeBench);
}
for (const [from, to] of (process.env.ONLY === 'client' ? [['internal', 'client']] : [['client', 'internal'], ['internal', 'client'], ['client', 'internal'], ['internal', 'client']]) as ['client' | 'internal', 'client' | 'internal'][]) {
  await edit(from);
  await page.waitForTimeout(settle);
  await page.evaluate(armSwitchClock, to);
  await trace(`switch to ${to}`, async () => {
    await page.locator(`#qe-tab-${to}`).click();
    return page.evaluate(() => (window as any).qeSwitch);
  });
  await page.waitForTimeout(settle);
}
await browser.close(); await site.close(); harness.remove();
