import { armSwitchClock, documentOf } from '../editBench';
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
while ((await fresh()) > 0 && Date.now() - t0 < 120_000) await page.waitForTimeout(500);
console.log(`cards drawn in ${Date.now() - t0} ms, left ${await fresh()}`);
async function sw(to: string) {
  await page.evaluate(armSwitchClock, to);
  const m0 = await metrics();
  await page.locator(`#qe-tab-${to}`).click();
  const r = await page.evaluate(() => (window as any).qeSwitch);
  const m1 = await metrics();
  const d = (k: string) => (1000 * (m1[k]! - m0[k]!)).toFixed(0);
  await page.waitForTimeout(1500);
  return `${to}: ${r.ms.toFixed(0)} hold ${r.hold.toFixed(0)} (style ${d('RecalcStyleDuration')} layout ${d('LayoutDuration')} task ${d('TaskDuration')} n ${m1.RecalcStyleCount - m0.RecalcStyleCount}/${m1.LayoutCount - m0.LayoutCount})`;
}
const variants: [string, string][] = [
  ['none', ''],
  ['again', ''],
  ['no :has rules', `for (const s of roots()) { const sh = s.adoptedStyleSheets[0]; sh.replaceSync(Array.from(sh.cssRules).map(r => r.cssText).filter(t => !t.includes(':has(')).join('\\n')); }`],
  ['no editor css', `for (const s of roots()) { s.adoptedStyleSheets[s.adoptedStyleSheets.length-1].replaceSync(''); }`],
  ['no css at all', `for (const s of roots()) { for (const sh of s.adoptedStyleSheets) sh.replaceSync(''); }`],
];
for (const [name, code] of variants) {
  if (code) await page.evaluate(`(() => { const roots = () => ['client','internal'].map(s => document.querySelector('#qe-doc-' + s + ' .rk-shadow-doc > div').shadowRoot); ${code} })()`);
  await page.waitForTimeout(1500);
  const out = [await sw('client'), await sw('internal'), await sw('client'), await sw('internal')];
  console.log(`${name}:\n  ${out.join('\n  ')}`);
}
await browser.close(); await site.close(); harness.remove();
