// Type and layout of the built application in chromium, as the kit's components really draw:
// the typeface of the kit's own text, the page frame of every screen, and what a long word or
// two header buttons do to it.
import type { BrowserContext, Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, test } from 'vitest';
import { installFakeHost } from '../fakeHost';
import { appWithStandin, signIn } from './standinRoute';

const USER = { email: 'root@example.test', password: 'root-password' };
/** A finished job with more outputs than the side column shows at once. */
let manyOutputsJob = '';
const app = appWithStandin((standin) => {
  const userId = standin.createUser({ ...USER, admin: true }).id;
  manyOutputsJob = standin.seed('jobs', { owner_id: userId, title: 'Plates', instructions: 'Cut the plates', status: 'succeeded' })[0]!.id as string;
  for (let n = 1; n <= 14; n++) {
    const name = `plate-${String(n).padStart(2, '0')}.md`;
    const path = `${manyOutputsJob}/output/${name}`;
    standin.storage.put('job-artifacts', path, `# Plate ${n}`);
    standin.seed('job_artifacts', { job_id: manyOutputsJob, kind: 'output', name, storage_path: path, size_bytes: 9 });
  }
  standin.seed('builtin_agents', [
    { id: 'tobin', name: { 'zh-CN': '钣金包', en: 'Pack' }, efforts: ['high'], default_effort: 'high', input_extensions: ['.dxf'] },
    { id: 'data-import', name: { 'zh-CN': '资料导入', en: 'Import' }, efforts: ['high'], default_effort: 'high', input_extensions: ['.xlsx'] },
  ]);
});

/** The font stack an element is drawn with; `inner` picks an element of its shadow root. */
const fontOf = (page: Page, selector: string, inner?: string) =>
  page.evaluate(
    ([selector, inner]) => {
      const host = document.querySelector(selector)!;
      return getComputedStyle(inner ? host.shadowRoot!.querySelector(inner)! : host).fontFamily;
    },
    [selector, inner] as const,
  );

const boxOf = async (page: Page, selector: string) => (await page.locator(selector).first().boundingBox())!;

describe('the kit’s own text', () => {
  test('button labels and kit typography on the sign-in page use the program’s typeface', async () => {
    const context = await app.context();
    const page = await context.newPage();
    await page.goto(app.url);
    await page.getByText('欢迎回来').waitFor();
    const program = await page.evaluate(() => getComputedStyle(document.body).fontFamily);
    expect(program).toMatch(/^Inter,/);
    const drawn = {
      signIn: await fontOf(page, '#auth-submit-btn', '.content'),
      language: await fontOf(page, '#auth-lang-btn', '.content'),
      title: await fontOf(page, '.rk-auth__card ix-typography'),
      heroTitle: await fontOf(page, '.rk-auth__hero h1'),
    };
    expect(drawn).toEqual({ signIn: program, language: program, title: program, heroTitle: program });
    await context.close();
  });

  test('the first screen’s sheet holds only its own faces; the others follow, so sign-up text is drawn in them', async () => {
    const context = await app.context();
    const page = await context.newPage();
    await page.goto(app.url);
    await page.getByText('欢迎回来').waitFor();
    // The page's own link is its render-blocking sheet; the page preloads each of its faces.
    const { faces, preloads } = await page.evaluate(() => {
      const sheet = [...document.styleSheets].find((s) => s.ownerNode === document.querySelector('link[rel=stylesheet]'))!;
      const rules = [...sheet.cssRules].filter((rule): rule is CSSFontFaceRule => rule instanceof CSSFontFaceRule);
      return {
        faces: rules.map((rule) => new URL(/url\("?([^")]+)/.exec(rule.style.getPropertyValue('src'))![1]!, sheet.href!).pathname).sort(),
        preloads: [...document.querySelectorAll<HTMLLinkElement>('link[rel=preload][as=font]')].map((link) => new URL(link.href).pathname).sort(),
      };
    });
    expect(faces.length).toBeGreaterThan(0);
    expect(faces.length).toBeLessThanOrEqual(12);
    expect(preloads).toEqual(faces);
    // 姓 is in none of the first screen's texts.
    await page.waitForFunction(() => [...document.fonts].filter((face) => face.family.includes('Noto Sans SC')).length > 90);
    expect(await page.evaluate(async () => (await document.fonts.load('16px "Noto Sans SC"', '姓')).length)).toBe(1);
    await context.close();
  });
});

describe('signed-in pages', () => {
  let context: BrowserContext;
  let page: Page;
  beforeAll(async () => {
    // Without motion the pages sit where they end, and on the desktop the updates card shows its rows.
    context = await app.context({ reducedMotion: 'reduce', viewport: { width: 1280, height: 800 } });
    await context.addInitScript(`(${installFakeHost.toString()})(window, {});`);
    page = await context.newPage();
    await page.goto(app.url);
    await signIn(page, USER.email, USER.password);
  });
  afterAll(() => context?.close());

  const visit = async (hash: string, ready: string) => {
    await page.goto(`${app.url}#${hash}`);
    await page.locator(ready).first().waitFor();
  };

  test('the organisation page’s title sits where every other page’s does', async () => {
    const titles: Record<string, { x: number; y: number }> = {};
    for (const [hash, ready] of [
      ['/jobs', '#jobs-refresh-btn'],
      ['/settings', '#settings-updates'],
      ['/organization', '#org-check-libraries'],
    ] as const) {
      await visit(hash, ready);
      const { x, y } = await boxOf(page, 'main.rk-content ix-content-header');
      titles[hash] = { x, y };
    }
    expect(titles['/organization']).toEqual(titles['/jobs']);
    expect(titles['/settings']).toEqual(titles['/jobs']);
  });

  test.each([
    ['/workers', '#workers-add-btn', '#workers-refresh-btn'],
    ['/organization', '#org-import-files', '#org-check-libraries'],
  ])('the header buttons of %s keep a gap between them', async (hash, first, second) => {
    await visit(hash, second);
    const [left, right] = [await boxOf(page, first), await boxOf(page, second)];
    expect(right.x - (left.x + left.width)).toBeGreaterThanOrEqual(4);
  });

  test('an ignored file with a long name wraps in its warning, with no sideways scrolling', async () => {
    await visit('/jobs/new?agent=tobin', '#agent-tile-tobin[aria-pressed="true"]');
    const name = `exported_${'drawing'.repeat(40)}.step`;
    await page.locator('#new-job-artifacts input[type="file"]').setInputFiles([{ name, mimeType: 'application/step', buffer: Buffer.from('ISO') }]);
    await page.getByText(`已忽略不支持的文件：${name}`).waitFor();
    const content = await page.evaluate(() => {
      const main = document.querySelector('main.rk-content')!;
      return { scroll: main.scrollWidth, client: main.clientWidth };
    });
    expect(content.scroll).toBeLessThanOrEqual(content.client);
  });

  test('the updates card puts each label on the left of its value, as the settings rows do', async () => {
    await visit('/settings', '#settings-updates ix-key-value');
    const rows = await page.evaluate(() =>
      [...document.querySelectorAll('#settings-updates ix-key-value')].map((row) => {
        const label = row.shadowRoot!.querySelector('.content__label')!.getBoundingClientRect();
        const value = row.shadowRoot!.querySelector('.content__value')!.getBoundingClientRect();
        return { besideValue: label.right <= value.left, sameLine: Math.abs(label.top - value.top) < 4 };
      }),
    );
    expect(rows).toEqual(Array(3).fill({ besideValue: true, sameLine: true }));
  });

  test('a file opened with View far down the side column shows its viewer in sight', async () => {
    await visit(`/jobs/${manyOutputsJob}`, '#job-outputs');
    const last = app.standin.db.rows('job_artifacts').find((row) => row.name === 'plate-14.md')!;
    const view = page.locator(`#view-${last.id as string}`);
    await view.scrollIntoViewIfNeeded();
    expect(await page.locator('main.rk-content').evaluate((main) => main.scrollTop)).toBeGreaterThan(0);
    await view.click();
    const viewer = page.locator('.rk-view-panel:not([hidden])', { hasText: 'Plate 14' });
    await viewer.waitFor();
    const [content, shown] = [await boxOf(page, 'main.rk-content'), await viewer.boundingBox()];
    expect(shown!.y).toBeGreaterThanOrEqual(content.y);
    expect(shown!.y).toBeLessThan(content.y + content.height / 2);
  });

  test('a click on a side-menu item closes its flyout under the pointer, so the next click reaches the page', async () => {
    await visit('/jobs', '#jobs-refresh-btn');
    const expanded = () => page.locator('#side-menu').evaluate((menu) => (menu as HTMLElement & { expand: boolean }).expand);
    await page.locator('#menu-workers').hover();
    await expect.poll(expanded).toBe(true);
    // A point of the open flyout that lies over the page, beside the collapsed menu's icons.
    const item = await boxOf(page, '#menu-workers');
    const over = { x: 200, y: item.y + item.height / 2 };
    const inMenu = () => page.evaluate(({ x, y }) => !!document.elementFromPoint(x, y)?.closest('#side-menu'), over);
    expect(await inMenu()).toBe(true);
    await page.mouse.click(item.x + 20, over.y);
    await page.waitForURL(/#\/workers$/);
    await expect.poll(expanded).toBe(false);
    await page.waitForTimeout(400);
    expect(await inMenu()).toBe(false);
    // Leaving and coming back opens it again.
    await page.mouse.move(900, 500);
    await page.locator('#menu-jobs').hover();
    await expect.poll(expanded).toBe(true);
    await page.mouse.move(900, 500);
  });
});
