import { describe, expect, test } from 'vitest';
import { canonicalJsonBytes } from '../data/canonicalJson';
import { translator } from '../i18n/translator';
import { checkRedoRequest, redoProblemText, type RedoProblem } from './redoCheck';
import type { RedoComment, RedoRequest } from './redoRequest';

const ID = '0b8e5c1e-2f4a-4c7d-9a10-3e5f7a9b1c2d';
const uuid = (n: number) => `0b8e5c1e-2f4a-4c7d-9a10-${String(n).padStart(12, '0')}`;

const comment = (fields: Partial<RedoComment> = {}): RedoComment => ({
  id: ID,
  text: 'Bend radius too small',
  target: 'part:P-1',
  where: { view: 'drawing', label: 'P-1', locator: 'Part P-1 · Drawing' },
  files: [`_review/${ID}/snapshot.png`],
  ...fields,
});
const request = (fields: Partial<RedoRequest> = {}): RedoRequest => ({
  base_job: 'r1',
  comments: [comment()],
  files: ['_redo/pack.json', `_review/${ID}/snapshot.png`],
  parts: [{ id: 'P-1', note: 'Part P-1 · Drawing: Bend radius too small' }],
  ...fields,
});
const invalid = (detail: string): RedoProblem => ({ kind: 'invalid', detail });
/** A where of exactly `bytes` UTF-8 bytes. */
const whereOf = (bytes: number) => {
  const room = bytes - canonicalJsonBytes({ quote: '' });
  return { quote: '中'.repeat(Math.floor(room / 3)) + 'a'.repeat(room % 3) };
};

describe('checkRedoRequest', () => {
  test.each<[string, string | null, RedoRequest, RedoProblem[]]>([
    ['a pack revision as built', 'tobin', request(), []],
    ['a custom job', null, request(), [invalid('a custom job has no revisions')]],
    ['an agent that takes no revisions, tested no further', 'data-import', request({ comments: [] , parts: [] }), [invalid('data-import has no revisions')]],
    ['no comments and no parts', 'tobin', request({ comments: [], parts: [], files: [] }), [{ kind: 'empty' }]],
    ['only parts, as continuing the rest', 'tobin', request({ comments: [], files: ['_redo/pack.json'], parts: [{ id: 'P-7' }] }), []],
    [
      '51 comments, one of them faulty: both said',
      'tobin',
      request({ comments: [...Array.from({ length: 50 }, (_, i) => comment({ id: uuid(i), files: [] })), comment({ id: 'c-51', files: [] })], parts: [] }),
      [{ kind: 'comments', count: 51, max: 50 }, invalid('comment c-51 has no uuid')],
    ],
    ['501 parts', 'tobin', request({ parts: Array.from({ length: 501 }, (_, i) => ({ id: `P-${i}` })) }), [{ kind: 'parts', count: 501, max: 500 }]],
    ['2001 files', 'tobin', request({ files: Array.from({ length: 2001 }, (_, i) => `_redo/parts/P-${i}.json`) }), [{ kind: 'files', count: 2001, max: 2000 }]],
    ['2000 files', 'tobin', request({ files: Array.from({ length: 2000 }, (_, i) => `_redo/parts/P-${i}.json`) }), []],
  ])('%s', (_name, agent, input, problems) => {
    expect(checkRedoRequest(agent, input)).toEqual(problems);
  });

  test.each<[string, string, Partial<RedoComment>, string | null]>([
    ['an id that is no uuid', 'tobin', { id: 'c1', files: [] }, 'comment c1 has no uuid'],
    ['an empty text', 'tobin', { text: '' }, `comment ${ID} has 0 characters`],
    ['2001 code points', 'tobin', { text: '😀'.repeat(2001) }, `comment ${ID} has 2001 characters`],
    ['2000 code points', 'tobin', { text: '😀'.repeat(2000) }, null],
    ['no target', 'tobin', { target: null }, null],
    ['a quotation field', 'tavelo', { target: 'field:terms.payment' }, null],
    ['no quotation field', 'tavelo', { target: 'field:terms.price' }, `comment ${ID} targets field:terms.price`],
    ['a model part with a slash', 'fennick', { target: 'part:a/b' }, `comment ${ID} targets part:a/b`],
    ['a model part of 200 characters', 'fennick', { target: `part:${'x'.repeat(200)}` }, null],
    ['a model part of 201 characters', 'fennick', { target: `part:${'x'.repeat(201)}` }, `comment ${ID} targets part:${'x'.repeat(201)}`],
    ['11 files', 'tobin', { files: Array.from({ length: 11 }, (_, i) => `_review/${ID}/f${i}.png`) }, `comment ${ID} has 11 files`],
    ['a file twice', 'tobin', { files: [`_review/${ID}/a.png`, `_review/${ID}/a.png`] }, `comment ${ID} names a file twice`],
    ["another comment's folder", 'tobin', { files: [`_review/${uuid(9)}/a.png`] }, `comment ${ID} names a file outside _review/${ID}/`],
    ['an empty segment', 'tobin', { files: [`_review/${ID}//a.png`] }, `comment ${ID} names a file outside _review/${ID}/`],
    ['a way up', 'tobin', { files: [`_review/${ID}/../x/a.png`] }, `comment ${ID} names a file outside _review/${ID}/`],
    ['a backslash', 'tobin', { files: [`_review/${ID}/..\\a.png`] }, `comment ${ID} names a file outside _review/${ID}/`],
    ['the folder alone', 'tobin', { files: [`_review/${ID}/`] }, `comment ${ID} names a file outside _review/${ID}/`],
    ['a folder inside its own', 'tobin', { files: [`_review/${ID}/sub/a.png`] }, null],
    // The first fault is said, and a faulty comment's where is not measured.
    ['two faults and a long where', 'tobin', { id: 'c1', text: '', where: whereOf(5000) }, 'comment c1 has no uuid'],
  ])('a comment with %s', (_name, agent, fields, detail) => {
    const problems = checkRedoRequest(agent, request({ comments: [comment(fields)], files: [], parts: [] }));
    expect(problems).toEqual(detail === null ? [] : [invalid(detail)]);
  });

  test.each([
    [4096, []],
    [4097, [{ kind: 'where', id: ID }]],
  ])('a where of %i bytes', (bytes, problems) => {
    expect(checkRedoRequest('tobin', request({ comments: [comment({ where: whereOf(bytes) })] }))).toEqual(problems);
  });

  test.each<[string, string, Partial<RedoRequest>, RedoProblem[]]>([
    ['a file outside the reserved folders', 'tobin', { files: ['pack.json', '_redo/', '_review/a//b', '_redo/parts/P-1.json'] }, [
      invalid('file pack.json is no name under _redo/ or _review/'),
      invalid('file _redo/ is no name under _redo/ or _review/'),
      invalid('file _review/a//b is no name under _redo/ or _review/'),
    ]],
    ['parts for the quotation agent', 'tavelo', { comments: [comment({ target: 'items' })] }, [invalid('tavelo redoes no parts')]],
    ['a part that cannot be named, with a note too long', 'tobin', { parts: [{ id: 'a/b', note: 'x'.repeat(2001) }] }, [
      invalid("part a/b can't be named"),
      invalid("part a/b's note is too long"),
    ]],
  ])('%s', (_name, agent, fields, problems) => {
    expect(checkRedoRequest(agent, request(fields))).toEqual(problems);
  });
});

test.each<[RedoProblem, string]>([
  [{ kind: 'empty' }, 'Nothing to revise'],
  [{ kind: 'comments', count: 51, max: 50 }, 'A revision takes at most 50 comments: there are 51'],
  [{ kind: 'parts', count: 501, max: 500 }, 'A revision redoes at most 500 parts: there are 501'],
  [{ kind: 'files', count: 2001, max: 2000 }, 'A revision carries at most 2000 files: this one has 2001'],
  [{ kind: 'where', id: ID }, 'The revision holds something the database refuses, so nothing was made (the details are in the log)'],
  [invalid('x'), 'The revision holds something the database refuses, so nothing was made (the details are in the log)'],
])('redoProblemText %j', (problem, text) => {
  expect(redoProblemText(problem, translator.getFixedT('en'))).toBe(text);
});
