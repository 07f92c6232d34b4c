import { readdirSync, readFileSync, statSync } from 'node:fs';
import { join, relative } from 'node:path';
import { describe, expect, test, vi } from 'vitest';
import { STRINGS_ZH_CN } from './strings/zh-CN';
import { STRINGS_EN } from './strings/en';
import { BULK_ACTIONS } from '../jobs/jobList';
import { EFFORT_LEVELS } from '../data/jobModel';
import { JOB_STATUS_LOOK, WORKER_STATUS_LOOK } from '../ui/statusLook';
import { INVITATION_STATE_LOOK } from '../app/inviteCodes';
import { ADD_ROWS } from '../quote/editor/editorModel';
import { FACTORS } from '../quote/editor/factors';
import { CONFIDENCES, LEVELS } from '../quote/fields';
import { LIBRARY_SPECS } from '../org/librarySpecs';
import { LIBRARY_KINDS } from '../quote/libraryKinds';
import { FINISH_STAGES, HOLE_KINDS, LEVEL_METHODS, PROCESS_METHODS, SHEET_RULES } from '../quote/pricingModel';
import { TERM_KEYS } from '../org/settingsRules';
import { CHECK_DECIMALS } from '../pack/checkFigureText';
import { CONSTRUCT_CODES, PACK_LEVELS, PACK_STATUSES, PARTIAL_REASONS } from '../pack/packVocabulary';
import { REFUSAL_REASONS } from '../../web-workers/drawingRefusal';

// The suggestions module opens a backend client on import; its lists are all this file reads.
vi.mock('../data/backendClient', () => ({ backendClient: {} }));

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
// The names a text fills in; a text may use one name more than once where its twin uses it once.
const placeholders = (text: string) => [...new Set([...text.matchAll(/\{\{\s*([^}\s]+)\s*\}\}/g)].map((m) => m[1]))].sort();

// The namespaces stand in this order in both tables; a later screen adds its own in its place.
const NAMESPACE_ORDER = [
  'app', 'nav', 'auth', 'status', 'workerStatus', 'dashboard', 'jobs', 'versions', 'compare', 'review',
  'newJob', 'job', 'event', 'workers', 'viewer', 'pack', 'questions', 'quoteEditor', 'archive', 'updates',
  'invites', 'settings', 'org', 'restart', 'window', 'effort', 'splash', 'kit', 'network', 'common',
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
    const whole = { app: 4, nav: 9, auth: 23, status: 8, workerStatus: 4, window: 5, effort: 6, splash: 3, common: 11 };
    for (const [ns, n] of Object.entries(whole)) expect(count(ns), ns).toBe(n);
  });
});

// ---- the keys the code names ----

function sourceFiles(dir: string): string[] {
  return readdirSync(dir).flatMap((name) => {
    const path = join(dir, name);
    if (statSync(path).isDirectory()) return path.endsWith('/strings') ? [] : sourceFiles(path);
    return /\.tsx?$/.test(name) && !/\.test\.tsx?$/.test(name) ? [path] : [];
  });
}

const SOURCE_ROOT = join(__dirname, '..');
const sources = sourceFiles(SOURCE_ROOT).map((path) => ({ path: relative(SOURCE_ROOT, path), text: readFileSync(path, 'utf8') }));
const namespaces = Object.keys(STRINGS_ZH_CN).join('|');
// A key, a group of keys ('org.methods') or a prefix the code adds to ('event.permission.').
const QUOTED_KEY = new RegExp(`(['"])((?:${namespaces})\\.[A-Za-z0-9_]+(?:\\.[A-Za-z0-9_]+)*\\.?)\\1`, 'g');
// The fixed head of a key built in a template: `pack.status.${status}`.
const BUILT_KEY = new RegExp(`\`((?:${namespaces})\\.(?:[A-Za-z0-9_]+\\.)*)\\$\\{`, 'g');
// Strings of that shape that are no keys: the host's command names and file names.
const HOST_COMMAND = /\binvoke(?:<[^>]*>)?\(\s*$/;
const FILE_NAME = /\.(?:json|js|html|zip)$/;

/** A text of its own, or both plural forms (the key is then looked up with a count). */
const hasText = (key: string) => zh.has(key) || (zh.has(`${key}_one`) && zh.has(`${key}_other`));
const hasTextsUnder = (prefix: string) => [...zh.keys()].some((key) => key.startsWith(prefix));

function quotedKeys(): { key: string; where: string; inCall: boolean }[] {
  return sources.flatMap(({ path, text }) =>
    [...text.matchAll(QUOTED_KEY)]
      .map((m) => ({ key: m[2]!, before: text.slice(Math.max(0, m.index! - 40), m.index!), where: path }))
      .filter(({ key, before }) => !HOST_COMMAND.test(before) && !FILE_NAME.test(key))
      .map(({ key, before, where }) => ({ key, where, inCall: /\bt\(\s*$/.test(before) })),
  );
}

describe('keys the code names', () => {
  test('every key the code quotes has a text; a group or a prefix it quotes has texts under it', () => {
    const quoted = quotedKeys();
    expect(quoted.length).toBeGreaterThan(500);
    const lacking = quoted.filter(({ key, inCall }) => {
      if (key.endsWith('.')) return !hasTextsUnder(key);
      return inCall ? !hasText(key) : !hasText(key) && !hasTextsUnder(`${key}.`);
    });
    expect(lacking.map(({ key, where }) => `${key} in ${where}`)).toEqual([]);
  });

  test('every key the code builds in a template has texts under its fixed head', () => {
    const heads = sources.flatMap(({ path, text }) => [...text.matchAll(BUILT_KEY)].map((m) => ({ head: m[1]!, where: path })));
    expect(heads.length).toBeGreaterThan(40);
    expect(heads.filter(({ head }) => !hasTextsUnder(head)).map(({ head, where }) => `${head} in ${where}`)).toEqual([]);
  });

  // The heads whose values come from a list in the code: each value has its text.
  const optionColumns = LIBRARY_SPECS.flatMap((spec) => spec.columns).filter((column) => column.optionLabels);
  const built: readonly (readonly [head: string, values: readonly string[]])[] = [
    ['status.', Object.keys(JOB_STATUS_LOOK)],
    ['workerStatus.', Object.keys(WORKER_STATUS_LOOK)],
    ['jobs.bulk.', BULK_ACTIONS],
    ['jobs.bulkHelp.', BULK_ACTIONS],
    ['jobs.bulkDone.', BULK_ACTIONS],
    ['effort.', EFFORT_LEVELS],
    ['invites.states.', Object.keys(INVITATION_STATE_LOOK)],
    ['quoteEditor.', Object.values(ADD_ROWS).flatMap((rows) => rows.map((row) => row.label))],
    ['quoteEditor.factor.', FACTORS.map((factor) => factor.key)],
    ['quoteEditor.terms.', TERM_KEYS],
    ['quoteEditor.levels.', LEVELS],
    ['quoteEditor.confidence.', CONFIDENCES],
    ['org.library.', LIBRARY_KINDS],
    ['org.methods.', PROCESS_METHODS],
    ['org.levelUnit.', LEVEL_METHODS],
    ['org.holeKind.', HOLE_KINDS],
    ['org.finishStage.', FINISH_STAGES],
    ['org.sheetRule.', SHEET_RULES.map((rule) => rule.key)],
    ['org.sheetRuleHelp.', SHEET_RULES.map((rule) => rule.key)],
    ['org.suggestionField.', LIBRARY_SPECS.flatMap((spec) => spec.columns.map((column) => column.key))],
    ...optionColumns.map((column) => [`${column.optionLabels}.`, column.options ?? []] as const),
    ['pack.status.', PACK_STATUSES],
    ['pack.levels.', PACK_LEVELS],
    ['pack.partial.', [...PARTIAL_REASONS, 'other']],
    ['pack.construct.', CONSTRUCT_CODES],
    ['pack.check.kind.', Object.keys(CHECK_DECIMALS)],
    ['viewer.dxf.', REFUSAL_REASONS],
  ];

  test.each(built)('%s followed by each value of its list has a text', (head, values) => {
    expect(values.length, head).toBeGreaterThan(0);
    expect(values.map((value) => head + value).filter((key) => !hasText(key))).toEqual([]);
  });
});
