import { describe, expect, test } from 'vitest';
import {
  activeTab,
  browseTab,
  defaultTab,
  entryTab,
  fileTabId,
  fileTabNames,
  fixedTabs,
  listedFileTabs,
  MAX_FILE_TABS,
  openFileTab,
  viewTab,
  type FileTab,
  type TabFacts,
} from './versionTabs';

describe('file tabs', () => {
  const keys = (tabs: readonly FileTab[]) => tabs.map((tab) => tab.key);
  const six = ['a', 'b', 'c', 'd', 'e', 'f'].reduce<readonly FileTab[]>((tabs, id) => openFileTab(tabs, viewTab(id)), []);

  test('a seventh file closes the oldest', () => {
    expect(six).toHaveLength(MAX_FILE_TABS);
    expect(keys(openFileTab(six, browseTab('g')))).toEqual(['view-b', 'view-c', 'view-d', 'view-e', 'view-f', 'browse-g']);
  });

  test('opening an open file keeps the tabs as they are, in their order', () => {
    expect(openFileTab(six, viewTab('a'))).toBe(six);
  });

  test('a file and its archive entries are tabs of their own', () => {
    const entry = { index: 4, path: 'flats/p1.dxf', size: 10 };
    const tabs = [viewTab('z'), browseTab('z'), entryTab('z', entry, 2)].reduce<readonly FileTab[]>(openFileTab, []);
    expect(keys(tabs)).toEqual(['view-z', 'browse-z', 'entry-z-2']);
    expect(fileTabNames(tabs[2]!, { name: 'pack.zip' })).toEqual({ label: 'p1.dxf', title: 'pack.zip › flats/p1.dxf' });
    expect(fileTabNames(tabs[0]!, { name: 'flats/p1.dxf' })).toEqual({ label: 'p1.dxf', title: 'flats/p1.dxf' });
  });

  test('a name with a right-to-left override shows the override in its label and tooltip', () => {
    expect(fileTabNames(viewTab('x'), { name: 'name-\u202Efdp.exe.txt' })).toEqual({ label: 'name-‹U+202E›fdp.exe.txt', title: 'name-‹U+202E›fdp.exe.txt' });
    const entry = entryTab('x', { index: 0, path: 'a\u202E/b\u2066.dxf', size: 1 }, 0);
    expect(fileTabNames(entry, { name: 'p\u202Ek.zip' })).toEqual({ label: 'b‹U+2066›.dxf', title: 'p‹U+202E›k.zip › a‹U+202E›/b‹U+2066›.dxf' });
  });

  test('a tab whose file is no longer listed is left out', () => {
    expect(keys(listedFileTabs(six, new Set(['b', 'f'])))).toEqual(['view-b', 'view-f']);
  });
});

describe('fixed tabs and the tab a version opens on', () => {
  const facts = (fields: Partial<TabFacts> & { agent?: string | null; status?: TabFacts['shown']['status']; summary?: string; error?: string }): TabFacts => ({
    task: { builtin_agent: fields.agent === undefined ? 'tobin' : fields.agent },
    shown: { status: fields.status ?? 'succeeded', result_summary: fields.summary ?? null, error: fields.error ?? null },
    outputsUnknown: false,
    outputNames: [],
    editing: false,
    hasQuoteData: false,
    canShowPack: true,
    canEdit: true,
    ...fields,
  });
  test.each([
    ['a pack that succeeded, its outputs still loading', facts({ outputsUnknown: true }), ['pack', 'result', 'timeline'], 'pack'],
    ['a pack that succeeded with pack.json', facts({ outputNames: ['pack.json', 'a.dxf'] }), ['pack', 'result', 'timeline'], 'pack'],
    ['a pack job without pack.json: its result', facts({ outputNames: ['a.dxf'] }), ['result', 'timeline'], 'result'],
    ['a pack in a build without the pack tab', facts({ outputsUnknown: true, canShowPack: false, summary: 'Done' }), ['result', 'timeline'], 'result'],
    ['a pack that failed', facts({ status: 'failed', outputNames: ['pack.json'] }), ['result', 'timeline'], 'result'],
    ['a custom job that failed with only an error', facts({ agent: null, status: 'failed', error: 'boom' }), ['result', 'timeline', 'instructions'], 'result'],
    ['a custom job cancelled with nothing to show', facts({ agent: null, status: 'cancelled' }), ['result', 'timeline', 'instructions'], 'timeline'],
    ['a running job', facts({ agent: 'tavelo', status: 'running', outputNames: ['a.md'] }), ['timeline'], 'timeline'],
    ['a quotation being edited, with data', facts({ agent: 'tavelo', editing: true, hasQuoteData: true, summary: 'Done' }), ['result', 'timeline', 'quote-edit'], 'result'],
    ['a quotation being edited, without data', facts({ agent: 'tavelo', editing: true }), ['result', 'timeline'], 'timeline'],
    ['a quotation in a build without the editor', facts({ agent: 'tavelo', editing: true, hasQuoteData: true, canEdit: false }), ['result', 'timeline'], 'timeline'],
  ])('%s', (_, f, tabs, opening) => {
    const fixed = fixedTabs(f);
    expect(fixed).toEqual(tabs);
    expect(defaultTab(f, fixed)).toBe(opening);
  });
});

describe('the active tab', () => {
  const files = [viewTab('a'), browseTab('b')];
  const fixed = ['result', 'timeline'] as const;
  test.each([
    ['nothing selected: the default', null, 'result'],
    ['a fixed tab that exists', 'timeline', 'timeline'],
    ['the editor tab that went away (the editing ended)', 'quote-edit', 'result'],
    ['the pack tab of a version without one', 'pack', 'result'],
    ['an open file tab', fileTabId('browse-b'), 'file:browse-b'],
    ['a file tab that was closed', fileTabId('view-z'), 'result'],
  ] as const)('%s', (_, selected, active) => {
    expect(activeTab(selected, fixed, files, 'result')).toBe(active);
  });
});
