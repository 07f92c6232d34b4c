// Sanitised documents in a real browser, under the host's content-security policy: a quotation
// document as the engine renders it (tests/fixtures/quotation-client.html, made by
// `quote_cli preview quote/tests/fixtures/cabinet.json --number QT-20250301-001 --date 2025-03-01
// --locale zh-CN --interactive`, its client_html) shown on the A4 desk in its shadow root, with
// its own styles applying and nothing leaking either way.
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import type { Page } from 'playwright-core';
import { describe, expect, test } from 'vitest';
import { servedHarness } from './buildKitHarness';

const QUOTATION = readFileSync(join(import.meta.dirname, '../fixtures/quotation-client.html'), 'utf8');

const served = servedHarness('documents-page');

interface Harness {
  corvaneDocuments: { prepare(html: string): void; show(width: number, fit: boolean, extraCss?: string, desk?: 'light' | 'dark'): Promise<void> };
}

interface Opened {
  page: Page;
  /** Policy violations and page errors since the document was sanitised. */
  problems: string[];
  /** Requests that left the page's own origin. */
  outside: string[];
  show(html: string, width: number, fit?: boolean, extraCss?: string, desk?: 'light' | 'dark'): Promise<void>;
  close(): Promise<void>;
}

async function openPage(): Promise<Opened> {
  const context = await served.browser.newContext();
  const page = await context.newPage();
  const problems: string[] = [];
  const outside: string[] = [];
  page.on('pageerror', (error) => problems.push(error.message));
  page.on('console', (message) => {
    if (/Content Security Policy|Refused to/i.test(message.text())) problems.push(message.text());
  });
  page.on('request', (request) => {
    if (!request.url().startsWith(served.url) && !request.url().startsWith('data:')) outside.push(request.url());
  });
  await context.route(/^https?:\/\/(?!127\.0\.0\.1)/, (route) => route.abort());
  await page.goto(served.url);
  await page.locator('body[data-ready="true"]').waitFor({ state: 'attached' });
  return {
    page,
    problems,
    outside,
    async show(html, width, fit = true, extraCss, desk) {
      // The platform's parser reports what the policy refuses in the parsed copy (its style
      // attributes, handlers, base address) while it parses; that copy is never shown. What
      // counts is the shown document: from here on nothing may be refused.
      await page.evaluate((text) => (window as unknown as Harness).corvaneDocuments.prepare(text), html);
      await page.waitForTimeout(100);
      problems.length = 0;
      await page.evaluate(([w, f, e, d]) => (window as unknown as Harness).corvaneDocuments.show(w, f, e, d), [width, fit, extraCss, desk] as const);
    },
    close: () => context.close(),
  };
}

/** Facts about the shown document, read inside its shadow root. */
function readShown(page: Page) {
  return page.evaluate(() => {
    const host = [...document.querySelectorAll('#frame div')].find((element) => element.shadowRoot)!;
    const root = host.shadowRoot!;
    const desk = root.querySelector<HTMLElement>('.rk-desk')!;
    const sheet = desk.querySelector<HTMLElement>(':scope > .pq');
    const sheetStyle = sheet ? getComputedStyle(sheet) : null;
    const heading = root.querySelector('h2');
    return {
      mode: root.mode,
      zoom: desk.style.zoom,
      deskPadding: getComputedStyle(desk).paddingTop,
      deskDisplay: getComputedStyle(desk).display,
      sheetWidth: sheet?.getBoundingClientRect().width ?? 0,
      sheetShadow: sheetStyle?.boxShadow ?? '',
      sheetFont: sheetStyle?.fontSize ?? '',
      headingColor: heading ? getComputedStyle(heading).color : '',
      headingSpacing: heading ? getComputedStyle(heading).letterSpacing : '',
      annotated: root.querySelectorAll('[data-f], [data-d], [data-row]').length,
      colWidth: root.querySelector('col')?.getAttribute('style') ?? '',
      outsideColor: getComputedStyle(document.getElementById('outside')!).color,
      pageBackground: getComputedStyle(document.body).backgroundColor,
      hostWidth: host.clientWidth,
      frameContain: getComputedStyle(host.parentElement!).contain,
    };
  });
}

describe('a quotation document in a ShadowDocument in chromium', () => {
  test('its own styles apply on the A4 sheet, the page’s do not reach in, and nothing breaks the policy', async () => {
    const opened = await openPage();
    await opened.show(QUOTATION, 1000);
    const shown = await readShown(opened.page);
    expect(shown.mode).toBe('open');
    // 210 mm at 96 pixels per inch, unscaled in a frame wider than the desk.
    expect(shown.zoom).toBe('1');
    expect(shown.sheetWidth).toBeCloseTo(793.7, 0);
    expect(shown.deskPadding).toBe('16px');
    expect(shown.sheetShadow).toContain('rgba(15, 27, 42, 0.16) 0px 8px 28px');
    // The engine's stylesheet: 9.5pt type and its heading colour, not the page's red.
    expect(shown.sheetFont).toBe('12.6667px');
    expect(shown.headingColor).toBe('rgb(15, 27, 42)');
    expect(shown.headingSpacing).not.toBe('7px');
    // The engine's annotations survive for the editor; its column widths come through as styles.
    const rawAnnotated = (QUOTATION.match(/ data-(?:f|d|row)="/g) ?? []).length;
    expect(shown.annotated).toBeGreaterThan(10);
    expect(shown.annotated).toBeLessThanOrEqual(rawAnnotated);
    expect(shown.colWidth).toMatch(/^width: \d+%;$/);
    // Nothing leaks out either: the document's body rules leave the page alone.
    expect(shown.outsideColor).toBe('rgb(255, 0, 0)');
    expect(shown.pageBackground).toBe('rgb(1, 2, 3)');
    expect(opened.problems).toEqual([]);
    expect(opened.outside).toEqual([]);
    await opened.close();
  });

  test('fitted, the sheet scales down to the frame and never up, also when the frame is resized', async () => {
    const opened = await openPage();
    await opened.show(QUOTATION, 412);
    const narrow = await readShown(opened.page);
    expect(narrow.hostWidth).toBe(412);
    expect(Number(narrow.zoom)).toBeCloseTo(0.499, 3);
    await opened.page.evaluate(() => void (document.getElementById('frame')!.style.width = '1200px'));
    await expect.poll(async () => (await readShown(opened.page)).zoom).toBe('1');
    await opened.show(QUOTATION, 412, false);
    expect((await readShown(opened.page)).zoom).toBe('');
    await opened.close();
  });

  test('in print media the desk and sheet give up their padding and shadow, and the frame its containment', async () => {
    const opened = await openPage();
    await opened.show(QUOTATION, 1000, false);
    expect(await readShown(opened.page)).toMatchObject({ deskPadding: '16px', frameContain: 'layout paint' });
    await opened.page.emulateMedia({ media: 'print' });
    const printed = await readShown(opened.page);
    expect(printed.deskPadding).toBe('0px');
    expect(printed.deskDisplay).toBe('block');
    expect(printed.sheetShadow).toBe('none');
    expect(printed.frameContain).toBe('none');
    await opened.close();
  });

  // Agent or customer HTML that would lay itself over the program, e.g. to spoof its screens.
  test.each([
    ['a fixed sheet', '.pq{position:fixed!important;inset:0!important;z-index:2147483647!important}'],
    ['a fixed host', ':host{position:fixed!important;inset:0!important;z-index:2147483647!important}'],
    ['a fixed host by a stronger selector', ':host(div){position:fixed!important;inset:0!important;z-index:2147483647!important}'],
  ])('a document with %s stays inside its frame on screen', async (_, css) => {
    const opened = await openPage();
    await opened.show(`<style>${css} .pq{background:rgb(200,0,0)}</style><article class="pq">Sign in again</article>`, 600);
    const hits = await opened.page.evaluate(() => {
      const outside = document.getElementById('outside')!.getBoundingClientRect();
      const frame = document.getElementById('frame')!;
      const at = (x: number, y: number) => {
        const hit = document.elementFromPoint(x, y);
        return hit?.id === 'outside' ? 'outside' : frame.contains(hit) ? 'document' : 'page';
      };
      // On the page's own paragraph above the document, and on the page right of the frame.
      return [at(outside.left + 5, outside.top + outside.height / 2), at(frame.getBoundingClientRect().right + 100, 300)];
    });
    expect(hits).toEqual(['outside', 'page']);
    await opened.close();
  });

  // A document cut short (as a truncated agent file is) ends with its own style text.
  test.each([
    ['an unclosed comment', '.pq{color:rgb(0,0,255)}/*'],
    ['an unclosed block', '.pq{color:rgb(0,0,255)'],
  ])('after %s the desk rules and the caller’s rules still apply', async (_, css) => {
    const opened = await openPage();
    await opened.show(`<style>${css}</style><article class="pq">cut</article>`, 1000, false, '.pq{letter-spacing:3px}');
    const shown = await opened.page.evaluate(() => {
      const host = [...document.querySelectorAll('#frame div')].find((element) => element.shadowRoot)!;
      const desk = host.shadowRoot!.querySelector('.rk-desk')!;
      const sheet = desk.querySelector('.pq')!;
      const style = getComputedStyle(sheet);
      return { deskPadding: getComputedStyle(desk).paddingTop, width: Math.round(parseFloat(style.width)), color: style.color, spacing: style.letterSpacing };
    });
    // The desk's padding and A4 width, the document's own colour, the caller's spacing.
    expect(shown).toEqual({ deskPadding: '16px', width: 794, color: 'rgb(0, 0, 255)', spacing: '3px' });
    await opened.close();
  });

  test('a hostile document runs nothing and fetches nothing', async () => {
    const opened = await openPage();
    const hostile = `<html><head>
      <style>@import url("https://example.test/a.css"); .pq{background:url(https://example.test/bg.png)} .x{background-image:\\75 rl(https://example.test/sheet.png)}</style>
      <link rel="stylesheet" href="https://example.test/b.css"><base href="https://example.test/">
      </head><body onload="window.__ran = 1">
      <article class="pq">
        <script>window.__ran = 2</script>
        <img src="x" onerror="window.__ran = 3"><img src="https://example.test/i.png">
        <svg><image href="https://example.test/s.png"/><script>window.__ran = 4</script></svg>
        <div style="background-image: \\75 rl(https://example.test/escaped.png)">escaped</div>
        <div style="background: url(https://example.test/plain.png)">plain</div>
        <div class="x">sheet</div>
        <div style="background-image: image-set('https://example.test/set.png' 1x)">set</div>
        <iframe srcdoc="<script>parent.__ran = 5</script>"></iframe>
        <form action="https://example.test/f"><input autofocus onfocus="window.__ran = 6"></form>
        <template><img src="x" onerror="window.__ran = 7"></template>
        <a href="javascript:window.__ran = 8" id="link">link</a>
        <p data-f="client.total" data-id="gone" onclick="window.__ran = 9">total</p>
      </article></body></html>`;
    await opened.show(hostile, 1000);
    const result = await opened.page.evaluate(() => {
      const host = [...document.querySelectorAll('#frame div')].find((element) => element.shadowRoot)!;
      const root = host.shadowRoot!;
      root.querySelector('p')!.dispatchEvent(new MouseEvent('click', { bubbles: true }));
      return {
        ran: (window as unknown as { __ran?: number }).__ran ?? null,
        styles: [...root.querySelectorAll('[style]')].map((element) => element.getAttribute('style')),
        sheets: root.adoptedStyleSheets.flatMap((sheet) => [...sheet.cssRules].map((rule) => rule.cssText)),
        markup: root.querySelector('.rk-desk')!.innerHTML,
      };
    });
    await opened.page.waitForTimeout(300);
    expect(result.ran).toBeNull();
    expect(opened.problems).toEqual([]);
    expect(result.styles.join(' ')).not.toContain('example.test');
    expect(result.sheets.join(' ')).not.toContain('example.test');
    expect(result.markup).not.toMatch(/script|onerror|onclick|iframe|<a |<svg|<form|<input|<img|data-id/);
    expect(result.markup).toContain('<p data-f="client.total">total</p>');
    expect(opened.outside).toEqual([]);
    await opened.close();
  });
});

describe('a report that is not the engine’s sheet in chromium', () => {
  // Forty headings, paragraphs and tables with no root around them, as agents write reports.
  const REPORT = `<!doctype html><html><body>${Array.from({ length: 40 }, (_, n) => `<h2>Part ${n}</h2><p>Bracket ${n}, 2 mm.</p><table><tr><td>P-${n}</td><td>${n * 3}</td></tr></table>`).join('')}</body></html>`;

  test.each([
    ['fitted in a narrow frame', 600, true],
    ['unscaled in a wide frame', 1000, false],
  ])('%s, its top-level elements stand one below the other at its width, with nothing to scroll sideways', async (_, width, fit) => {
    const opened = await openPage();
    try {
      await opened.show(REPORT, width, fit);
      const laid = await opened.page.evaluate(() => {
        const host = [...document.querySelectorAll('#frame div')].find((element) => element.shadowRoot)!;
        const desk = host.shadowRoot!.querySelector<HTMLElement>('.rk-desk')!;
        const boxes = [...desk.children].map((element) => element.getBoundingClientRect());
        const frame = document.getElementById('frame')!;
        return {
          count: boxes.length,
          lefts: new Set(boxes.map((box) => Math.round(box.left))).size,
          downward: boxes.every((box, at) => at === 0 || box.top >= boxes[at - 1]!.bottom - 0.5),
          headingWidth: desk.querySelector('h2')!.getBoundingClientRect().width,
          deskInner: desk.getBoundingClientRect().width - 32 * Number(desk.style.zoom || 1),
          sideways: frame.scrollWidth - frame.clientWidth,
        };
      });
      expect(laid.count).toBe(120);
      expect(laid.lefts).toBe(1);
      expect(laid.downward).toBe(true);
      expect(laid.headingWidth).toBeCloseTo(laid.deskInner, 0);
      expect(laid.sideways).toBeLessThanOrEqual(0);
      expect(opened.problems).toEqual([]);
    } finally {
      await opened.close();
    }
  });
});

/** The contrast ratio of two computed colours (rgb or rgba, alpha ignored). */
function contrast(a: string, b: string): number {
  const luminance = (color: string) => {
    const [r, g, bl] = color.match(/[\d.]+/g)!.slice(0, 3).map((part) => {
      const c = Number(part) / 255;
      return c <= 0.03928 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4;
    });
    return 0.2126 * r! + 0.7152 * g! + 0.0722 * bl!;
  };
  const [light, dark] = [luminance(a), luminance(b)].sort((x, y) => y - x);
  return (light! + 0.05) / (dark! + 0.05);
}

describe('a document is a sheet of paper on either desk', () => {
  test.each([
    ['an unstyled paragraph', '<p>Q235 2 mm · 50 件</p>'],
    ['a sheet of its own with no colours (a process card)', '<style>.tb-card{border:1px solid #888}</style><article class="pq tb"><section class="tb-card"><p>激光切割</p></section></article>'],
  ])('%s reads dark on white in the dark theme; its own colours stand', async (_name, html) => {
    const opened = await openPage();
    try {
      for (const desk of ['dark', 'light'] as const) {
        await opened.show(`<!doctype html><html><body>${html}</body></html>`, 900, false, undefined, desk);
        const { ink, paper } = await opened.page.evaluate(() => {
          const root = [...document.querySelectorAll('#frame div')].find((element) => element.shadowRoot)!.shadowRoot!;
          const text = root.querySelector('.rk-desk p')!;
          // The first box up from the text that paints a background.
          const up = (element: Element): Element | null => {
            if (element.parentElement) return element.parentElement;
            const root = element.getRootNode();
            return root instanceof ShadowRoot ? root.host : null;
          };
          let box: Element | null = text;
          while (box && getComputedStyle(box).backgroundColor === 'rgba(0, 0, 0, 0)') box = up(box);
          return { ink: getComputedStyle(text).color, paper: box ? getComputedStyle(box).backgroundColor : 'none' };
        });
        expect(paper, desk).toBe('rgb(255, 255, 255)');
        expect(contrast(ink, paper), desk).toBeGreaterThanOrEqual(4.5);
      }
      // A document that sets its own paper and ink keeps them.
      await opened.show('<!doctype html><html><head><style>.pq{background:#fdf6e3;color:#073642}</style></head><body><article class="pq"><p>own</p></article></body></html>', 900, false, undefined, 'dark');
      const own = await opened.page.evaluate(() => {
        const root = [...document.querySelectorAll('#frame div')].find((element) => element.shadowRoot)!.shadowRoot!;
        return [getComputedStyle(root.querySelector('.pq')!).backgroundColor, getComputedStyle(root.querySelector('.rk-desk p')!).color];
      });
      expect(own).toEqual(['rgb(253, 246, 227)', 'rgb(7, 54, 66)']);
      expect(opened.problems).toEqual([]);
    } finally {
      await opened.close();
    }
  });
});
