import { armEditClock, armSwitchClock, documentOf, quantities } from '../editBench';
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
await page.evaluate((text) => (window as any).qeHarness.open(text), JSON.stringify(documentOf(lines)));
await page.locator('#qe-doc-client [data-f="draft.items.0.quantity"]').waitFor({ timeout: 120_000 });
await page.waitForTimeout(2000);
const t0 = Date.now();
await page.locator('#qe-tab-internal').click();
const fresh = () => page.evaluate(() => document.querySelector('#qe-doc-internal .rk-shadow-doc > div')!.shadowRoot!.querySelectorAll('.rk-qe-fresh').length);
if (!process.env.NOWAIT) while ((await fresh()) > 0 && Date.now() - t0 < 120_000) await page.waitForTimeout(500);
console.log(`cards drawn in ${Date.now() - t0} ms, left ${await fresh()}`);
const q = quantities();
async function edit(sheet: string) {
  await page.locator(`#qe-tab-${sheet}`).click();
  await page.locator(`#qe-doc-${sheet} [data-f="draft.items.0.quantity"]`).first().click();
  const input = page.locator(`#qe-doc-${sheet} #qe-inline`);
  await input.fill(String(q.next().value));
  await page.evaluate(armEditClock, sheet);
  await input.press('Enter');
  return page.evaluate(() => (window as any).qeBench);
}
async function sw(from: string, to: string) {
  const e = await edit(from);
  await page.waitForTimeout(3000);
  await page.evaluate(armSwitchClock, to);
  const m0 = await metrics();
  await page.locator(`#qe-tab-${to}`).click();
  const r = await page.evaluate(() => (window as any).qeSwitch);
  const m1 = await metrics();
  const d = (k: string) => (1000 * (m1[k]! - m0[k]!)).toFixed(0);
  await page.waitForTimeout(1500);
  return `edit ${from} ${e.toFixed(0)}, ->${to}: ${r.ms.toFixed(0)} hold ${r.hold.toFixed(0)} (style ${d('RecalcStyleDuration')} layout ${d('LayoutDuration')} task ${d('TaskDuration')})`;
}
const variants: [string, string][] = [
  ['current', ''],
  ['no anchoring', '.rk-qe-doc { overflow-anchor: none; }'],
  ['current again', ''],
];
for (const [name, css] of (process.env.V ? variants.filter((v) => v[0] === process.env.V) : variants)) {
  await page.evaluate((css) => { const s = new CSSStyleSheet(); s.replaceSync(css); document.adoptedStyleSheets = [s]; }, css);
  await page.waitForTimeout(1000);
  await page.locator('#qe-tab-client').click(); await page.waitForTimeout(1000); await page.locator('#qe-tab-internal').click(); await page.waitForTimeout(1000);
  const out = [];
  for (let k = 0; k < 2; k += 1) out.push(await sw('internal', 'client'), await sw('client', 'internal'));
  console.log(`${name}:\n  ${out.join('\n  ')}`);
}
await browser.close(); await site.close(); harness.remove();
