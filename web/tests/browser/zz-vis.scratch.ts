import { documentOf } from '../editBench';
import { buildHarness } from './buildKitHarness';
import { launchChromium } from './chromium';
import { serveDist } from './serveDist';
const harness = await buildHarness('quote-editor-page');
const site = await serveDist(harness.dir);
const browser = await launchChromium();
const page = await browser.newPage({ viewport: { width: 1280, height: 900 } });
await page.goto(site.url);
await page.locator('body[data-ready="true"]').waitFor({ state: 'attached' });
await page.evaluate((text) => (window as any).qeHarness.open(text), JSON.stringify(documentOf(10)));
await page.locator('#qe-doc-client [data-f="draft.items.0.quantity"]').waitFor({ timeout: 120_000 });
await page.locator("#qe-tab-internal").click(); await page.locator("#qe-tab-client").click(); await page.waitForTimeout(1000);
console.log(await page.evaluate(() => {
  const r = document.querySelector("#qe-doc-internal .rk-shadow-doc > div")?.shadowRoot; if (!r) return "no root " + document.querySelector("#qe-doc-internal")?.outerHTML.slice(0, 300);
  const out: string[] = [];
  let el: Element | null = document.querySelector('#qe-doc-internal .rk-shadow-doc > div')!.shadowRoot!.querySelector('[data-f="draft.items.0.quantity"]');
  while (el) { out.push(`${el.localName}.${el.className} ${getComputedStyle(el).visibility}`); el = el.parentElement ?? ((el.getRootNode() as ShadowRoot).host ?? null); if (out.length > 40) break; }
  return out.join('\n');
}));
await browser.close(); await site.close(); harness.remove();
