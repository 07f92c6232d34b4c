import { describe, expect, test } from 'vitest';
import type { Worker } from '../data/records';
import { nextRevisionNo } from './revisions';
import { canRevise, noRevisionWorker, pickRevisionWorker } from './revisionWorkers';

const worker = (id: string, capabilities: Worker['capabilities'], engines = ['codex']): Worker =>
  ({ id, name: id, engines, capabilities }) as Worker;
const PACKS = worker('packs', { redo_agents: ['tobin'] });
const OLD = worker('old', { builtin_agents: ['tobin'] });
const CLAUDE = worker('claude', { redo_agents: ['tobin', 'tavelo'] }, ['claude-code']);

test.each<[Worker, string, string | null, boolean]>([
  [PACKS, 'tobin', 'codex', true],
  [PACKS, 'tobin', null, true],
  [PACKS, 'tavelo', null, false],
  [PACKS, 'tobin', 'claude-code', false],
  // A worker program too old to say what it revises revises nothing.
  [OLD, 'tobin', null, false],
  [worker('odd', { redo_agents: 'tobin' }), 'tobin', null, false],
])('canRevise(%s, %s, %s) is %s', (candidate, agent, engine, can) => {
  expect(canRevise(candidate, agent, engine)).toBe(can);
});

describe('pickRevisionWorker', () => {
  const base = (target: string | null, engine: string | null = 'codex') => ({ target_worker_id: target, builtin_agent: 'tobin', engine });
  test.each([
    ['no target: any worker', base(null), { worker: null, dropped: null }],
    ['a target that was removed', base('gone'), { worker: null, dropped: { reason: 'gone' } }],
    ['a target too old to revise', base('old'), { worker: null, dropped: { reason: 'cantRevise', worker: OLD } }],
    ['a target without the engine', base('claude'), { worker: null, dropped: { reason: 'cantRevise', worker: CLAUDE } }],
    ['a target that can', base('packs'), { worker: PACKS, dropped: null }],
  ])('%s', (_name, input, picked) => {
    expect(pickRevisionWorker(input, [PACKS, OLD, CLAUDE])).toEqual(picked);
  });

  test('noRevisionWorker', () => {
    expect(noRevisionWorker([OLD, CLAUDE], 'tobin', 'codex')).toBe(true);
    expect(noRevisionWorker([OLD, CLAUDE], 'tobin', null)).toBe(false);
    expect(noRevisionWorker([], 'tobin', null)).toBe(true);
  });
});

test.each([
  [{ last_revision_no: null }, [], 1],
  [{ last_revision_no: 4 }, [{ revision_no: 1 }, { revision_no: 2 }], 5],
  // Numbers may tie, and a version may hold one above the recorded last.
  [{ last_revision_no: 2 }, [{ revision_no: 6 }, { revision_no: 6 }, { revision_no: null }], 7],
])('nextRevisionNo(%j, %j) is %i', (task, versions, n) => {
  expect(nextRevisionNo(task, versions)).toBe(n);
});
