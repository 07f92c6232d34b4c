import { expect, test } from 'vitest';
import type { ReviewComment } from './model';
import { findPutBackDrafts } from './putBackDrafts';

const VERSION = { id: 'v2', created_at: '2026-01-01T10:00:00Z', finished_at: '2026-01-01T11:00:00Z' };
const row = (id: string, fields: Partial<ReviewComment> = {}): ReviewComment => ({
  id,
  task_id: 't',
  job_id: 'v1',
  body: 'Bend radius',
  anchor: { kind: 'part', target: 'part:A', label: 'A', view: 'flat' },
  files: [],
  submitted_in: null,
  created_at: '2026-01-01T12:00:00Z',
  updated_at: '2026-01-01T12:00:00Z',
  ...fields,
});
const source = (id: string, fields: Partial<ReviewComment> = {}) => row(id, { submitted_in: 'v2', created_at: '2026-01-01T09:00:00Z', ...fields });

test.each<[string, ReviewComment[], string[], Record<string, string | null>]>([
  ['a copy made after the version ended', [source('c1'), row('d1')], ['c1'], { c1: 'd1' }],
  ['a copy with its anchor members in another order', [source('c1'), row('d1', { anchor: { view: 'flat', label: 'A', target: 'part:A', kind: 'part' } })], ['c1'], { c1: 'd1' }],
  ['a draft made before the version ended', [source('c1'), row('d1', { created_at: '2026-01-01T10:30:00Z' })], ['c1'], { c1: null }],
  ['another body', [source('c1'), row('d1', { body: 'Bend radius!' })], ['c1'], { c1: null }],
  ['another anchor', [source('c1'), row('d1', { anchor: { kind: 'part', target: 'part:B', label: 'B', view: 'flat' } })], ['c1'], { c1: null }],
  ['whole-job comments on both sides', [source('c1', { anchor: null }), row('d1', { anchor: null })], ['c1'], { c1: 'd1' }],
  ['a comment carried by this version again', [source('c1'), row('d1', { submitted_in: 'v2' })], ['c1'], { c1: null }],
  ['a comment not among the task\'s', [row('d1')], ['c9'], { c9: null }],
  ['two equal comments take one copy each', [source('c1'), source('c2'), row('d1'), row('d2')], ['c1', 'c2'], { c1: 'd1', c2: 'd2' }],
  ['two equal comments and one copy', [source('c1'), source('c2'), row('d1')], ['c1', 'c2'], { c1: 'd1', c2: null }],
])('%s', (_, comments, ids, expected) => {
  const found = findPutBackDrafts(ids, comments, VERSION);
  expect(Object.fromEntries([...found].map(([id, draft]) => [id, draft?.id ?? null]))).toEqual(expected);
});

test('without finished_at the version\'s start counts', () => {
  const found = findPutBackDrafts(['c1'], [source('c1'), row('d1', { created_at: '2026-01-01T10:30:00Z' })], { ...VERSION, finished_at: null });
  expect(found.get('c1')?.id).toBe('d1');
});
