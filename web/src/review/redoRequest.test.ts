import { describe, expect, test } from 'vitest';
import type { JobArtifact } from '../data/records';
import { canonicalJson, canonicalJsonBytes } from '../data/canonicalJson';
import { translator } from '../i18n/translator';
import { partAnchor, type ReviewComment } from './model';
import { buildRedoRequest, isRedoTarget, packRedoInputs, redoWhere, reportTranslator } from './redoRequest';

const C1 = '0b8e5c1e-2f4a-4c7d-9a10-3e5f7a9b1c01';
const C2 = '0b8e5c1e-2f4a-4c7d-9a10-3e5f7a9b1c02';
const C3 = '0b8e5c1e-2f4a-4c7d-9a10-3e5f7a9b1c03';
const C4 = '0b8e5c1e-2f4a-4c7d-9a10-3e5f7a9b1c04';

function draft(id: string, body: string, anchor: ReviewComment['anchor'], names: string[] = []): ReviewComment {
  const files = names.map((name, i) => ({ path: `task/review/${id}/u${i}-${name}`, name }));
  return { id, task_id: 'task', job_id: 'r1', body, anchor, files, submitted_in: null, created_at: '', updated_at: '' };
}

const DRAFTS = [
  draft(C1, 'Bend radius too small', partAnchor({ id: 'P-1' }, 'drawing', { point: [12.34, -0.04], space: 'dxf', file: 'flats/P-1.dxf' }), ['snapshot.png', 'photo.jpg']),
  draft(C2, 'Use 2 mm everywhere', null, ['notes.pdf']),
  draft(C3, 'Also check the hole', partAnchor({ id: 'P-1' }, 'header')),
  // A part whose id cannot be named travels as a whole-job comment that quotes the id.
  draft(C4, 'Which part is this?', partAnchor({ id: 'a/b' }, 'overview')),
];
const PACK = { id: 'r1', builtin_agent: 'tobin' };

describe('buildRedoRequest', () => {
  test.each([
    [
      'en',
      'Part P-1 · Drawing · point (12.3, 0.0)',
      'Part P-1',
      'Whole job',
      'Part a/b',
      'Part P-1 · Drawing · point (12.3, 0.0): Bend radius too small; Part P-1: Also check the hole',
    ],
    ['zh-CN', '零件 P-1 · 原图 · 点 (12.3, 0.0)', '零件 P-1', '整单意见', '零件 a/b', '零件 P-1 · 原图 · 点 (12.3, 0.0)：Bend radius too small；零件 P-1：Also check the hole'],
  ])('writes its texts in the report language %s, whatever the UI shows', async (locale, drawing, header, whole, unnamed, note) => {
    await translator.changeLanguage(locale === 'en' ? 'zh-CN' : 'en');
    const request = buildRedoRequest(PACK, DRAFTS, locale, ['_redo/pack.json', `_review/${C1}/photo.jpg`]);
    expect(canonicalJson(request.comments[0])).toBe(
      canonicalJson({
        id: C1,
        text: 'Bend radius too small',
        target: 'part:P-1',
        where: { view: 'drawing', point: [12.34, -0.04], space: 'dxf', label: 'P-1', locator: drawing, snapshot: `_review/${C1}/snapshot.png`, file: 'flats/P-1.dxf' },
        files: [`_review/${C1}/snapshot.png`, `_review/${C1}/photo.jpg`],
      }),
    );
    expect(request.comments.map((c) => [c.target, c.where])).toEqual([
      ['part:P-1', expect.anything()],
      [null, { locator: whole }],
      ['part:P-1', { view: 'header', label: 'P-1', locator: header }],
      [null, { view: 'overview', label: 'a/b', quote: 'a/b', locator: unnamed }],
    ]);
    expect(request.base_job).toBe('r1');
    // The extra names lead; a name given twice stays where it came first.
    expect(request.files).toEqual(['_redo/pack.json', `_review/${C1}/photo.jpg`, `_review/${C1}/snapshot.png`, `_review/${C2}/notes.pdf`]);
    expect(request.parts).toEqual([{ id: 'P-1', note }]);
  });

  test('names no parts for an agent other than the pack agent', () => {
    expect(buildRedoRequest({ id: 'r1', builtin_agent: 'fennick' }, DRAFTS, 'en').parts).toEqual([]);
  });

  test("clips a part's note to 2000 code points", () => {
    const long = [draft(C1, '😀'.repeat(1500), partAnchor({ id: 'P-1' }, 'header')), draft(C2, '😀'.repeat(1500), partAnchor({ id: 'P-1' }, 'card'))];
    const note = buildRedoRequest(PACK, long, 'en').parts[0]!.note!;
    expect(Array.from(note)).toHaveLength(2000);
    expect(note.endsWith('…')).toBe(true);
  });
});

describe('where a comment points, held to 4096 bytes', () => {
  const t = reportTranslator('en');
  const head = { view: 'drawing', label: 'P-1' };
  /** A quote that makes {view, label, quote} exactly `bytes` long, of two-byte characters mostly. */
  function quoteFor(bytes: number): string {
    const room = bytes - canonicalJsonBytes({ ...head, quote: '' });
    return 'é'.repeat(Math.floor(room / 2)) + 'a'.repeat(room % 2);
  }
  const comment = (quote: string) => draft(C1, 'x', { kind: 'part', view: 'drawing', target: 'part:P-1', label: 'P-1', quote, file: 'flats/P-1.dxf' }, ['snapshot.png']);

  test('a quote that brings it to exactly 4096 bytes is kept, and what follows no longer fits', () => {
    const where = redoWhere(comment(quoteFor(4096)), t);
    expect(canonicalJsonBytes(where)).toBe(4096);
    expect(Object.keys(where)).toEqual(['view', 'label', 'quote']);
  });

  test('one byte more leaves the quote out, and the locator, snapshot and file still come', () => {
    const where = redoWhere(comment(quoteFor(4097)), t);
    expect(Object.keys(where)).toEqual(['view', 'label', 'locator', 'snapshot', 'file']);
    expect(where).toMatchObject({ locator: 'Part P-1 · Drawing', snapshot: `_review/${C1}/snapshot.png`, file: 'flats/P-1.dxf' });
  });
});

test.each<[string, string, boolean]>([
  ['tobin', 'part:A-01', true],
  ['tobin', 'part:a/b', false],
  ['tobin', 'part:.hidden', false],
  ['tobin', 'items', false],
  ['tavelo', 'items', true],
  ['tavelo', 'item:row_1-b', true],
  ['tavelo', `item:${'x'.repeat(40)}`, true],
  ['tavelo', `item:${'x'.repeat(41)}`, false],
  ['tavelo', 'item:a.b', false],
  ['tavelo', 'field:terms.payment', true],
  ['tavelo', 'field:terms.price', false],
  ['tavelo', 'part:A-01', false],
  ['fennick', 'report', true],
  ['fennick', 'part:a/b', false],
  ['fennick', `part:${'😀'.repeat(200)}`, true],
  ['fennick', `part:${'x'.repeat(201)}`, false],
  ['fennick', 'part:..', false],
  ['fennick', 'part:', false],
  ['data-import', 'items', false],
])('%s takes %j: %s', (agent, target, taken) => {
  expect(isRedoTarget(agent, target)).toBe(taken);
});

describe('the base outputs handed to a pack revision', () => {
  let n = 0;
  const artifact = (name: string, kind: 'input' | 'output' = 'output'): JobArtifact => ({
    id: `a${++n}`,
    job_id: 'r1',
    kind,
    name,
    storage_path: `r1/output/${n}`,
    mime_type: null,
    size_bytes: null,
    created_at: '',
  });

  test('pack first, then the parts list, descriptions and library, each in its outputs order; the first of one name, as the pack views show it', () => {
    const outputs = [
      artifact('library.json'),
      artifact('parts/P-2.json'),
      artifact('pack.json'),
      artifact('notes.md'),
      artifact('parts/'),
      artifact('零件清单.json'),
      artifact('零件描述/P-1.json'),
      artifact('pack.json', 'input'),
      artifact('pack.json'),
    ];
    const inputs = packRedoInputs('tobin', outputs);
    expect(inputs.map((input) => [input.name, input.from.id])).toEqual([
      ['_redo/pack.json', outputs[2]!.id],
      ['_redo/零件清单.json', outputs[5]!.id],
      ['_redo/parts/P-2.json', outputs[1]!.id],
      ['_redo/零件描述/P-1.json', outputs[6]!.id],
      ['_redo/library.json', outputs[0]!.id],
    ]);
    expect(packRedoInputs('tavelo', outputs)).toEqual([]);
  });
});
