// A cached entry marked stale may lack changes that were missed (a feed that was down): a merge
// of one row into it must leave it stale, so the next screen that shows it reads it again.
import { QueryClient, type QueryKey } from '@tanstack/react-query';
import { describe, expect, it, vi } from 'vitest';
import type { Worker } from './records';

vi.mock('./backendClient', () => ({ backendClient: {} }));

const { queryKeys } = await import('./queryKeys');
const { onWorkerChange } = await import('../state/jobFeedChanges');
const { applyCommentRow, removeCommentRow } = await import('../review/comments');
const { removeMarkFromCache, upsertMarkInCache } = await import('../pack/packReviews');

const worker = (id: string, name: string) => ({ id, name }) as Worker;
const comment = (id: string, body: string) => ({ id, task_id: 't1', body, updated_at: '2026-01-01T00:00:00Z' }) as never;
const mark = (part_id: string, checked: boolean) => ({ job_id: 'j1', part_id, checked, checked_at: null, checked_by: null, updated_at: '2026-01-01T00:00:00Z' });

const CASES: [string, QueryKey, unknown[], (client: QueryClient) => void, unknown[]][] = [
  ['a worker changed', queryKeys.workers, [worker('w1', 'a')], (c) => onWorkerChange(c, { eventType: 'UPDATE', new: worker('w1', 'b'), old: {} }), [worker('w1', 'b')]],
  ['a worker deleted', queryKeys.workers, [worker('w1', 'a'), worker('w2', 'b')], (c) => onWorkerChange(c, { eventType: 'DELETE', new: {}, old: { id: 'w1' } }), [worker('w2', 'b')]],
  ['a comment saved', queryKeys.taskComments('t1'), [comment('c1', 'x')], (c) => applyCommentRow(c, comment('c2', 'y')), [comment('c1', 'x'), comment('c2', 'y')]],
  ['a comment removed', queryKeys.taskComments('t1'), [comment('c1', 'x')], (c) => removeCommentRow(c, { id: 'c1', task_id: 't1' }), []],
  ['a part checked', queryKeys.packReviews('j1'), [], (c) => upsertMarkInCache(c, mark('p1', true)), [mark('p1', true)]],
  ['a mark removed', queryKeys.packReviews('j1'), [mark('p1', true)], (c) => removeMarkFromCache(c, 'j1', 'p1'), []],
];

describe('merges into a stale entry', () => {
  it.each(CASES)('%s: the entry takes the row and stays stale', (_, key, cached, write, after) => {
    const client = new QueryClient();
    client.setQueryData(key, cached);
    void client.invalidateQueries({ queryKey: key, exact: true, refetchType: 'none' });
    write(client);
    expect(client.getQueryData(key)).toEqual(after);
    expect(client.getQueryState(key)?.isInvalidated).toBe(true);
  });
});
