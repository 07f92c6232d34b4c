// Type and layout of the built application in chromium, as the kit's components really draw:
// the typeface of the kit's own text, the page frame of every screen, what a long word or two
// header buttons do to it, and the longer English texts.
import type { BrowserContext, Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, test } from 'vitest';
import { installFakeHost } from '../fakeHost';
import { TRIAL_AGENTS } from '../../standin/trialAgents';
import { appWithStandin, fillKitInput, signIn } from './standinRoute';
import { lineCounts, sidewaysSpills } from './spills';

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
    // The longest English name of the built-in agents.
    TRIAL_AGENTS.find((agent) => agent.id === 'fennick')!,
  ]);
  const ago = (minutes: number, seconds = 0) => new Date(Date.now() - minutes * 60_000 - seconds * 1000).toISOString();
  standin.seed('jobs', [
    { owner_id: userId, title: 'Brackets', builtin_agent: 'fennick', status: 'succeeded', created_at: ago(65), started_at: ago(64), finished_at: ago(19, 45) },
    { owner_id: userId, title: 'Side panels', builtin_agent: 'tobin', status: 'running', created_at: ago(45), started_at: ago(44) },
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
    // The sheets the document links are its render-blocking ones (later pages add their own); the
    // page preloads each of their faces.
    const served = await (await page.request.get(app.url)).text();
    const blocking = [...served.matchAll(/<link rel="stylesheet"[^>]* href="([^"]+)"/g)].map((m) => m[1]!);
    expect(blocking.length).toBeGreaterThan(0);
    const { faces, preloads } = await page.evaluate((hrefs) => {
      const sheets = [...document.styleSheets].filter((s) => s.href !== null && hrefs.includes(new URL(s.href).pathname));
      const rules = sheets.flatMap((sheet) =>
        [...sheet.cssRules].filter((rule): rule is CSSFontFaceRule => rule instanceof CSSFontFaceRule).map((rule) => ({ rule, base: sheet.href! })),
      );
      return {
        faces: rules.map(({ rule, base }) => new URL(/url\("?([^")]+)/.exec(rule.style.getPropertyValue('src'))![1]!, base).pathname).sort(),
        preloads: [...document.querySelectorAll<HTMLLinkElement>('link[rel=preload][as=font]')].map((link) => new URL(link.href).pathname).sort(),
      };
    }, blocking);
    expect(faces.length).toBeGreaterThan(0);
    expect(faces.length).toBeLessThanOrEqual(12);
    expect(preloads).toEqual(faces);
    // 姓 is in none of the first screen's texts.
    await page.waitForFunction(() => [...document.fonts].filter((face) => face.family.includes('Noto Sans SC')).length > 90);
    expect(await page.evaluate(async () => (await document.fonts.load('16px "Noto Sans SC"', '姓')).length)).toBe(1);
    await context.close();
  });
});

describe('in English', () => {
  let context: BrowserContext;
  let page: Page;
  beforeAll(async () => {
    context = await app.context({ reducedMotion: 'reduce', viewport: { width: 1280, height: 800 } });
    page = await context.newPage();
    await page.goto(app.url);
    await page.evaluate(() => localStorage.setItem('corvane-locale', 'en'));
    await page.reload();
  });
  afterAll(() => context?.close());

  test('the sign-in and sign-up fields and the button take the card’s whole width', async () => {
    await page.getByText('Welcome back').waitFor();
    const widths = async () => {
      const content = await page.locator('.rk-auth__card ix-card-content').evaluate((element) => {
        const style = getComputedStyle(element);
        return element.clientWidth - parseFloat(style.paddingLeft) - parseFloat(style.paddingRight);
      });
      const fields = await page.locator('.rk-auth__card form > *').evaluateAll((elements) => elements.map((element) => Math.round(element.getBoundingClientRect().width)));
      return { content: Math.round(content), fields };
    };
    const signIn = await widths();
    expect(signIn.fields).toEqual([signIn.content, signIn.content, signIn.content]);
    await page.locator('#auth-to-sign-up').click();
    await page.locator('#auth-invite-code').waitFor();
    const signUp = await widths();
    expect(signUp.fields).toEqual(Array(5).fill(signUp.content));
    await page.locator('#auth-to-sign-in').click();
  });

  // The window opens at 1280 × 840; 1000 is near its narrowest.
  test.each([
    ['/jobs', 1280],
    ['/jobs', 1000],
    ['/', 1280],
    ['/', 1000],
  ])('on %s at %i px the job table reads its agents, times and durations on one line', async (route, width) => {
    await page.setViewportSize({ width, height: 800 });
    if (await page.locator('#auth-email').isVisible()) {
      await fillKitInput(page, 'auth-email', USER.email);
      await fillKitInput(page, 'auth-password', USER.password);
      await page.locator('#auth-submit-btn').click();
    }
    await page.goto(`${app.url}#${route}`);
    await page.locator('.rk-table tbody tr').first().waitFor();
    const columns = '.rk-table :is(th, td):is(.rk-col-agent, .rk-col-time, .rk-col-duration)';
    expect(await sidewaysSpills(page, columns)).toEqual([]);
    expect((await lineCounts(page.locator(columns))).filter((cell) => cell.lines !== 1)).toEqual([]);
    // A cell that ellipsises hides the end of its text: none may need to.
    const cut = await page.locator('.rk-table td:is(.rk-col-agent, .rk-col-time, .rk-col-duration)').evaluateAll((cells) =>
      cells.filter((cell) => [cell, ...cell.querySelectorAll('*')].some((box) => box.scrollWidth > box.clientWidth)).map((cell) => cell.textContent?.trim()),
    );
    expect(cut).toEqual([]);
    // Whatever time the Created cell shows fits it: the longest of each unit, drawn in the cell itself.
    const tooLong = await page.locator('.rk-table td.rk-col-time').first().evaluate((cell) => {
      const shown = cell.querySelector('[data-rk-tip]') ?? cell;
      const kept = shown.textContent;
      const format = new Intl.RelativeTimeFormat(document.documentElement.lang, { numeric: 'auto' });
      const texts = [[59, 'second'], [59, 'minute'], [23, 'hour'], [365, 'day']].flatMap(([n, unit]) =>
        [-n, n].map((value) => format.format(value as number, unit as Intl.RelativeTimeFormatUnit)),
      );
      const style = getComputedStyle(cell);
      const room = cell.clientWidth - parseFloat(style.paddingLeft) - parseFloat(style.paddingRight);
      const cut = texts.filter((text) => {
        shown.textContent = text;
        // With a tenth to spare: the window's engine draws the same face a little wider than chromium.
        return shown.getBoundingClientRect().width * 1.1 > room;
      });
      shown.textContent = kept;
      return cut;
    });
    expect(tooLong).toEqual([]);
  });

  test('the job list\'s search shows its whole placeholder', async () => {
    await page.setViewportSize({ width: 1000, height: 800 });
    await page.goto(`${app.url}#/jobs`);
    await page.getByText('Models and drawing checks').waitFor();
    const search = await page.locator('#jobs-search-input input').evaluate((input: HTMLInputElement) => {
      const style = getComputedStyle(input);
      const context = document.createElement('canvas').getContext('2d')!;
      context.font = `${style.fontWeight} ${style.fontSize} ${style.fontFamily}`;
      return { text: context.measureText(input.placeholder).width, room: input.clientWidth - parseFloat(style.paddingLeft) - parseFloat(style.paddingRight) };
    });
    expect(search.text).toBeLessThanOrEqual(search.room);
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
    await expect.poll(inMenu).toBe(true);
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
