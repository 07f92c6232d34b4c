import { describe, expect, test } from 'vitest';
import { answerFor, parseRevisionReport, warningText, type RevisionReport } from './revisionReport';

const EMPTY: RevisionReport = {
  version: null,
  base_job: null,
  replies: [],
  scope: { named: [], declared: [] },
  put_back: [],
  dropped: [],
  warnings: [],
  not_reached: [],
  summary: [],
};

describe('parseRevisionReport', () => {
  test.each<[string, string, RevisionReport | null]>([
    ['no JSON', '{"version": 1', null],
    ['a list', '[]', null],
    ['a text', '"report"', null],
    ['null', 'null', null],
    ['an empty object', '{}', EMPTY],
    [
      'a BOM, one reply without comment, one of an unknown status',
      '\uFEFF{"version": 1, "replies": [{"status": "done", "text": "x"}, {"comment": "c1", "status": "maybe", "changed": ["part:A", 3]}]}',
      { ...EMPTY, version: 1, replies: [{ comment: 'c1', status: null, text: '', changed: ['part:A'] }] },
    ],
    [
      'every list with elements of another shape',
      JSON.stringify({
        version: '1',
        base_job: 'b1',
        scope: { named: ['part:A', null], declared: 'part:B' },
        put_back: ['part:C', 7],
        dropped: [{}, 'part:D'],
        not_reached: ['c2', ['c3']],
        warnings: [{ code: 'w1', en: 'Late' }, { code: 'w2' }, { zh: '提醒', en: 5 }, 'warning'],
        summary: [{ target: 't', before: 'a', after: 'b' }, { target: 't', before: 1, after: 'b' }],
        replies: [{ comment: 'c1', status: 'declined', text: 'No', changed: 'part:A' }, null],
      }),
      {
        version: null,
        base_job: 'b1',
        scope: { named: ['part:A'], declared: [] },
        put_back: ['part:C'],
        dropped: ['part:D'],
        not_reached: ['c2'],
        warnings: [
          { code: 'w1', zh: '', en: 'Late' },
          { code: '', zh: '提醒', en: '' },
        ],
        summary: [{ target: 't', before: 'a', after: 'b' }],
        replies: [{ comment: 'c1', status: 'declined', text: 'No', changed: [] }],
      },
    ],
  ])('%s', (_, text, report) => {
    expect(parseRevisionReport(text)).toEqual(report);
  });
});

test.each([
  [{ code: 'w', zh: '中', en: 'en' }, 'zh-CN', '中'],
  [{ code: 'w', zh: '中', en: 'en' }, 'en', 'en'],
  [{ code: 'w', zh: '', en: 'only English' }, 'zh-CN', 'only English'],
  [{ code: 'w', zh: '只有中文', en: '' }, 'en', '只有中文'],
])('warningText(%j, %s)', (warning, language, text) => {
  expect(warningText(warning, language)).toBe(text);
});

test('answerFor takes the first reply and tells a comment not reached', () => {
  const report: RevisionReport = {
    ...EMPTY,
    replies: [
      { comment: 'c1', status: 'done', text: 'first', changed: [] },
      { comment: 'c1', status: 'declined', text: 'second', changed: [] },
    ],
    not_reached: ['c2'],
  };
  expect(answerFor(report, 'c1', true)).toEqual({ reply: report.replies[0], notReached: false, whole: true });
  expect(answerFor(report, 'c2', false)).toEqual({ reply: null, notReached: true, whole: false });
});
