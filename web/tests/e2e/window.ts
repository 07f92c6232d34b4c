// The program's window as a road sees it: elements found by CSS selector (through the kit's
// shadow trees where asked), clicks and keys as a user gives them, and waits with a deadline.
import { mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { By, type WebDriver, type WebElement } from 'selenium-webdriver';
import type { Language } from '../../src/i18n/languages';
import { text } from './texts';

const WAIT_MS = 20_000;
const POLL_MS = 100;

export class ProgramWindow {
  constructor(
    readonly driver: WebDriver,
    readonly language: Language,
  ) {}

  /** The text of a key of the string tables in the language of this run. */
  t(key: string, params?: Record<string, string | number>): string {
    return text(this.language, key, params);
  }

  /** Polls `probe` until it answers something other than undefined, null or false. */
  async until<T>(what: string, probe: () => Promise<T | undefined | null | false>, timeoutMs = WAIT_MS): Promise<T> {
    if (process.env.CORVANE_E2E_TRACE) console.log(new Date().toISOString(), what);
    const deadline = Date.now() + timeoutMs;
    let last: unknown;
    for (;;) {
      try {
        const found = await probe();
        if (found !== undefined && found !== null && found !== false) return found;
      } catch (error) {
        last = error;
      }
      if (Date.now() > deadline) throw new Error(`waited ${timeoutMs} ms for ${what}${last ? ` (${(last as Error).name}: ${(last as Error).message})` : ''}`);
      await new Promise((resolve) => setTimeout(resolve, POLL_MS));
    }
  }

  /** The first element that `css` finds, once there is one. */
  find(css: string, timeoutMs?: number): Promise<WebElement> {
    return this.until(css, async () => (await this.driver.findElements(By.css(css)))[0], timeoutMs);
  }

  /** The element `css` finds inside the shadow tree of the element `host` finds. */
  async inner(host: string, css: string): Promise<WebElement> {
    return this.until(`${host} ${css}`, async () => {
      const [found] = await this.driver.findElements(By.css(host));
      if (!found) return undefined;
      const root = await found.getShadowRoot();
      return (await root.findElements(By.css(css)))[0];
    });
  }

  /**
   * The first element `css` finds below the element `scope` finds, in its shadow trees too: the
   * program draws its documents (a quotation, a report) in shadow trees of their own.
   */
  deep(scope: string, css: string, timeoutMs?: number): Promise<WebElement> {
    return this.until(
      `${css} in ${scope}`,
      () =>
        this.run<WebElement | null>(
          `const roots = (node) => [node, ...[...node.querySelectorAll('*')].filter((e) => e.shadowRoot).flatMap((e) => roots(e.shadowRoot))];
           const scope = document.querySelector(arguments[0]);
           for (const root of scope ? roots(scope) : []) {
             const found = root.querySelector(arguments[1]);
             if (found) return found;
           }
           return null;`,
          scope,
          css,
        ),
      timeoutMs,
    );
  }

  count = async (css: string) => (await this.driver.findElements(By.css(css))).length;

  /** Waits until `css` finds nothing. */
  gone(css: string, timeoutMs?: number): Promise<true> {
    return this.until(`${css} to go`, async () => (await this.count(css)) === 0, timeoutMs);
  }

  async click(css: string): Promise<void> {
    const element = await this.find(css);
    // A menu's item is there before it shows, and shows before it stops moving into its place:
    // the click lands once it stood still between two looks. The driver scrolls only the page
    // to an element, not the content's own scrolled frame: the element is brought into sight.
    let last = '';
    await this.until(`${css} to take the click`, async () => {
      if (!(await element.isDisplayed())) return false;
      await this.run("arguments[0].scrollIntoView({ block: 'nearest', inline: 'nearest' });", element);
      const rect = JSON.stringify(await element.getRect());
      if (rect !== last) {
        last = rect;
        return false;
      }
      await element.click();
      return true;
    });
  }

  /** Picks `value` in a kit select box by its id, as a user does: open it, click the item, until it holds the value. */
  async choose(selectId: string, value: string): Promise<void> {
    const pause = (ms: number) => new Promise((done) => setTimeout(done, ms));
    const item = await this.find(`#${selectId} ix-select-item[value="${value}"]`);
    await this.until(`${selectId} to hold ${value}`, async () => {
      if ((await this.run<string>('return document.getElementById(arguments[0])?.value;', selectId)) === value) return true;
      if (!(await item.isDisplayed())) {
        // Opened once, then given time to show its list rather than toggled shut again.
        await (await this.find(`#${selectId}`)).click();
        await this.until('its list', () => item.isDisplayed(), 3_000).catch(() => false);
        return false;
      }
      const before = JSON.stringify(await item.getRect());
      await pause(150);
      if (JSON.stringify(await item.getRect()) === before) await item.click();
      return false;
    }, 40_000);
  }

  /** Types into a kit input (its native input lives in its shadow tree), replacing what was there. */
  async type(inputId: string, value: string): Promise<void> {
    const field = await this.inner(`#${inputId}`, 'input, textarea');
    await field.clear();
    await field.sendKeys(value);
  }

  /** The visible text of the first element `css` finds, once it contains `expected`. */
  async textOf(css: string, expected = ''): Promise<string> {
    return this.until(`${css} to show "${expected}"`, async () => {
      const value = await (await this.find(css)).getText();
      return value.includes(expected) ? value : undefined;
    });
  }

  /** The text of the element `css` finds and of every shadow tree below it (the viewers draw documents in them). */
  deepText(css: string): Promise<string> {
    return this.run<string>(
      `const text = (node) => [node.textContent ?? '', ...[...node.querySelectorAll('*')].filter((e) => e.shadowRoot).map((e) => text(e.shadowRoot))].join(' ');
       const found = document.querySelector(arguments[0]);
       return found ? text(found) : '';`,
      css,
    );
  }

  /** Clicks the button (a kit button or a plain one) under `css` whose text is `label`, shadow trees included. */
  async clickButton(css: string, label: string): Promise<void> {
    // Found afresh at each try: a dialog's buttons take clicks only once it has opened.
    await this.until(`the button "${label}" in ${css} to take the click`, async () => {
      const button = await this.run<WebElement | null>(
        `const all = (node) => [...node.querySelectorAll('*')].flatMap((e) => [e, ...(e.shadowRoot ? all(e.shadowRoot) : [])]);
         const scope = document.querySelector(arguments[0]);
         return scope ? all(scope).find((e) => (e.tagName === 'IX-BUTTON' || e.tagName === 'BUTTON') && e.textContent.trim() === arguments[1]) ?? null : null;`,
        css,
        label,
      );
      if (!button || !(await button.isDisplayed())) return false;
      await button.click();
      return true;
    });
  }

  /** Runs a script in the page and answers its result. */
  run<T>(script: string, ...args: unknown[]): Promise<T> {
    return this.driver.executeScript<T>(script, ...args);
  }

  /** Goes to a page of the application by its route ("/jobs"), as a link inside it would. */
  async go(route: string): Promise<void> {
    await this.run('location.hash = arguments[0];', `#${route}`);
  }

  /** A picture of the window into the test results, named after the road. */
  async screenshot(folder: string, name: string): Promise<string> {
    mkdirSync(folder, { recursive: true });
    const file = join(folder, `${name}.png`);
    if (process.env.CORVANE_E2E_TRACE) console.log(new Date().toISOString(), 'screenshot', name);
    writeFileSync(file, await this.driver.takeScreenshot(), 'base64');
    return file;
  }
}
