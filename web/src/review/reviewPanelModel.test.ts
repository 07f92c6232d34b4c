import { describe, expect, test } from 'vitest';
import type { Job } from '../data/records';
import { translator } from '../i18n/translator';
import type { ReviewComment } from './model';
import { submitBlock, submittedOf } from './reviewPanelModel';

const t = translator.getFixedT('en');

describe('the submit block', () => {
  const version = (n: number, status: string) => ({ id: `v${n}`, revision_of: 'root', revision_no: n, status: status as Job['status'] });
  test.each<[string, ReturnType<typeof version>[], boolean, string | null]>([
    ['nothing open, nothing saving', [version(1, 'succeeded')], false, null],
    ['a write running', [version(1, 'succeeded')], true, 'Comments are still being saved: submit once they are'],
    ['a running version before a write', [version(1, 'succeeded'), version(2, 'running')], true, 'Working on R2: finish or cancel it first'],
    ['a draft version', [version(1, 'succeeded'), version(2, 'draft')], false, 'R2 is not submitted: open R2 in the version bar and delete it, then submit'],
  ])('%s', (_, versions, saving, text) => {
    expect(submitBlock(versions, saving, t)).toBe(text);
  });
});

test('submitted comments: the latest version first, oldest first within one, an unknown version last', () => {
  const row = (id: string, submitted_in: string | null, created_at: string) => ({ id, submitted_in, created_at }) as ReviewComment;
  const versions = [
    { id: 'v2', revision_no: 2 },
    { id: 'v3', revision_no: 3 },
  ];
  const comments = [
    row('a', 'v2', '2026-01-01T10:00:00Z'),
    row('b', 'gone', '2026-01-01T09:00:00Z'),
    row('c', 'v3', '2026-01-02T10:00:00Z'),
    row('d', null, '2026-01-01T08:00:00Z'),
    row('e', 'v3', '2026-01-02T09:00:00Z'),
    row('f', 'v2', '2026-01-01T08:00:00Z'),
  ];
  expect(submittedOf(comments, versions).map((comment) => comment.id)).toEqual(['e', 'c', 'f', 'a', 'b']);
});
