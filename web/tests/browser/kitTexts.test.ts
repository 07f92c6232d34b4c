// The kit's components show texts of their own (a select's "Select an option", a toggle's "On",
// a disabled upload's notice). Each one the program uses, drawn in Chinese with nothing passed,
// shows none of the kit's English: the kit modules fill them from the string tables.
import { readdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { describe, expect, test } from 'vitest';
import { openHarness, servedHarness } from './buildKitHarness';

const COMPONENTS = join(import.meta.dirname, '../../node_modules/@siemens/ix/components');
const OWN_TEXT = /(i18n[A-Za-z]*|[a-zA-Z]*Text|textOn|textOff)\s*=\s*["']([^"']{2,120})["']/g;

/** Each kit element's own text properties with their English defaults, read from the kit's modules and the chunks they import. */
function kitDefaults(): Record<string, Record<string, string>> {
  const defaults: Record<string, Record<string, string>> = {};
  for (const file of readdirSync(COMPONENTS).filter((name) => /^ix-.*\.js$/.test(name))) {
    const seen = new Set<string>();
    const queue = [file];
    const found: Record<string, string> = {};
    while (queue.length > 0) {
      const next = queue.pop()!;
      if (seen.has(next)) continue;
      seen.add(next);
      const source = readFileSync(join(COMPONENTS, next), 'utf8');
      for (const [, imported] of source.matchAll(/from\s*["']\.\/([^"']+)["']/g)) queue.push(imported!);
      for (const [, prop, text] of source.matchAll(OWN_TEXT)) found[prop!] = text!;
    }
    if (Object.keys(found).length > 0) defaults[file.slice(0, -'.js'.length).toUpperCase()] = found;
  }
  return defaults;
}

const served = servedHarness('kit-texts-page');

describe('the kit in Chinese', () => {
  test('no component shows a text of the kit’s own English', async () => {
    const defaults = kitDefaults();
    expect(Object.keys(defaults)).toEqual(expect.arrayContaining(['IX-SELECT', 'IX-TOGGLE', 'IX-UPLOAD']));
    const { page, problems, context } = await openHarness(served, {});
    try {
      const english = await page.evaluate((defaults) => {
        const left: string[] = [];
        const shadowText = (node: Element): string => [...(node.shadowRoot?.querySelectorAll('*') ?? [])].map((child) => `${child.textContent ?? ''} ${child.getAttribute('aria-label') ?? ''} ${child.getAttribute('title') ?? ''} ${child.getAttribute('placeholder') ?? ''}`).join(' ');
        for (const element of document.querySelectorAll('*')) {
          const own = defaults[element.tagName];
          if (!own) continue;
          const text = shadowText(element);
          for (const [prop, value] of Object.entries(own)) {
            const shown = (element as unknown as Record<string, unknown>)[prop];
            if (shown === value || text.includes(value)) left.push(`${element.tagName.toLowerCase()}#${element.id} ${prop}: ${value}`);
          }
        }
        return [...new Set(left)];
      }, defaults);
      expect(english).toEqual([]);
      expect(problems).toEqual([]);
    } finally {
      await context.close();
    }
  }, 60_000);
});
