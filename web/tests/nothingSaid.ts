// The texts of the string tables that tell of nothing there (empty states, "no …", "none", "not
// found", a count of 0), for the sweeps that fail reads: a read that failed must not say them.
import { STRINGS_EN } from '../src/i18n/strings/en';
import { STRINGS_ZH_CN } from '../src/i18n/strings/zh-CN';

type Tree = { [key: string]: string | Tree };
const leaves = (tree: Tree, prefix = ''): [string, string][] =>
  Object.entries(tree).flatMap(([name, value]) => {
    const key = prefix ? `${prefix}.${name}` : name;
    return typeof value === 'string' ? [[key, value] as [string, string]] : leaves(value, key);
  });

// The sign-in page's "no account?" asks a question, not a read.
const NOTHING_KEY = /(^|\.)(empty\w*|no[A-Z]\w*|none\w*|notFound\w*|nothing\w*|\w*Empty)$/;
const NOT_NOTHING = new Set(['auth.noAccount']);
const escape = (text: string) => text.replace(/[.*+?^${}()|[\]\\]/g, '\\$&');
const ALL = [STRINGS_EN, STRINGS_ZH_CN].flatMap((table) =>
  leaves(table as unknown as Tree).map(([key, text]) => ({ key, pattern: new RegExp(escape(text).replace(/\\\{\\\{[^}]+\\\}\\\}/g, '.*?')) })),
);
// A count of what was never read: "(0)", "（0）", "0 / 0", a tile's lone 0.
const ZERO_COUNT = /[(（]0[)）]|\b0 \/ 0\b/;

/**
 * The keys of the texts in the page that say there is nothing, and of the `also` keys (texts
 * that tell what a file holds, which a failed read cannot know).
 */
export function nothingSaid(also: readonly string[] = []): string[] {
  const text = document.body.textContent ?? '';
  const said = ALL.filter(({ key, pattern }) => ((NOTHING_KEY.test(key) && !NOT_NOTHING.has(key)) || also.includes(key)) && pattern.test(text)).map(({ key }) => key);
  if (ZERO_COUNT.test(text)) said.push(`zero count: ${ZERO_COUNT.exec(text)![0]}`);
  for (const tile of document.querySelectorAll('.rk-kpi__value')) if (tile.textContent?.trim() === '0') said.push('a tile counting 0');
  return [...new Set(said)];
}
