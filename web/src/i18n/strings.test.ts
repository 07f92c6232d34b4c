import { readdirSync, readFileSync, statSync } from 'node:fs';
import { join } from 'node:path';
import { describe, expect, test } from 'vitest';
import { STRINGS_ZH_CN } from './strings/zh-CN';
import { STRINGS_EN } from './strings/en';

type Tree = { [key: string]: string | Tree };

function leaves(tree: Tree, prefix = ''): Map<string, string> {
  const found = new Map<string, string>();
  for (const [name, value] of Object.entries(tree)) {
    const key = prefix ? `${prefix}.${name}` : name;
    if (typeof value === 'string') found.set(key, value);
    else for (const [k, v] of leaves(value, key)) found.set(k, v);
  }
  return found;
}

const zh = leaves(STRINGS_ZH_CN);
const en = leaves(STRINGS_EN);
const placeholders = (text: string) => [...text.matchAll(/\{\{\s*([^}\s]+)\s*\}\}/g)].map((m) => m[1]).sort();

// The namespaces stand in this order in both tables; a later screen adds its own in its place.
const NAMESPACE_ORDER = [
  'app', 'nav', 'auth', 'status', 'workerStatus', 'dashboard', 'jobs', 'versions', 'compare', 'review',
  'newJob', 'job', 'event', 'workers', 'viewer', 'pack', 'questions', 'quoteEditor', 'archive', 'updates',
  'invites', 'settings', 'org', 'window', 'effort', 'splash', 'common',
];

describe('string tables', () => {
  test('both languages have the same keys, in the same namespace order', () => {
    expect([...en.keys()]).toEqual([...zh.keys()]);
    const order = Object.keys(STRINGS_ZH_CN);
    expect(order.every((ns) => NAMESPACE_ORDER.includes(ns))).toBe(true);
    expect(order).toEqual(NAMESPACE_ORDER.filter((ns) => order.includes(ns)));
  });

  test('keys have two to four segments and every text is non-empty', () => {
    for (const [key, text] of zh) {
      expect(key.split('.').length, key).toBeGreaterThanOrEqual(2);
      expect(key.split('.').length, key).toBeLessThanOrEqual(4);
      expect(text, key).not.toBe('');
      expect(en.get(key), key).not.toBe('');
    }
  });

  test('every key has the same placeholders in both languages', () => {
    for (const [key, text] of zh) expect(placeholders(en.get(key)!), key).toEqual(placeholders(text));
  });

  test('the namespaces given whole have their full key count', () => {
    const count = (ns: string) => [...zh.keys()].filter((key) => key.startsWith(`${ns}.`)).length;
    const whole = { app: 4, nav: 9, auth: 22, status: 8, workerStatus: 4, window: 5, effort: 6, splash: 3, common: 10 };
    for (const [ns, n] of Object.entries(whole)) expect(count(ns), ns).toBe(n);
  });

  test('every key the code names exists', () => {
    const sources: string[] = [];
    const walk = (dir: string) => {
      for (const name of readdirSync(dir)) {
        const path = join(dir, name);
        if (statSync(path).isDirectory()) walk(path);
        else if (/\.tsx?$/.test(name) && !/\.test\.tsx?$/.test(name) && !path.includes('/strings/')) sources.push(path);
      }
    };
    walk(join(__dirname, '..'));
    const used = new Set<string>();
    for (const path of sources) {
      const text = readFileSync(path, 'utf8');
      // t('key'), translator.t('key'), aria-label={t('key')} and key names in quotes such as 'pack.flatsBundle'
      for (const m of text.matchAll(/\bt\(\s*'([a-zA-Z]+\.[a-zA-Z0-9.]+)'/g)) used.add(m[1]!);
      for (const m of text.matchAll(/'((?:job|pack)\.[a-zA-Z]+Bundle[a-zA-Z]*)'/g)) used.add(m[1]!);
    }
    expect(used.size).toBeGreaterThan(10);
    for (const key of used) expect(zh.has(key), key).toBe(true);
  });
});
