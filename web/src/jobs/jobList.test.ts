import { describe, expect, test } from 'vitest';
import { listItem } from '../../tests/jobFixtures';
import { bulkPlan, isJobFilter, jobFilterOf, matchesSearch, runOneByOne, searchNeedle } from './jobList';

describe('job filters', () => {
  test.each([
    ['all', true],
    ['draft', true],
    ['done', false],
    ['', false],
    [null, false],
    ['Active', false],
  ])('isJobFilter(%j) is %j', (value, expected) => {
    expect(isJobFilter(value)).toBe(expected);
  });

  test('an unknown filter in the URL means all', () => {
    expect(jobFilterOf('done').name).toBe('all');
    expect(jobFilterOf('cancelled').name).toBe('cancelled');
  });
});

describe('job search', () => {
  const job = listItem('a', { title: 'Bracket Plate', instructions: 'Cut the LASER parts', engine: 'codex', builtin_agent: null });
  test.each([
    ['  bracket ', true],
    ['laser', true],
    ['CODEX', true],
    ['tavelo', false],
    ['', true],
  ])('%j matches: %j', (typed, expected) => {
    expect(matchesSearch(searchNeedle(typed), job)).toBe(expected);
  });

  test('the agent id is searched too', () => {
    expect(matchesSearch('tobin', listItem('b', { builtin_agent: 'tobin' }))).toBe(true);
  });
});

describe('bulkPlan', () => {
  const ids = (jobs: { id: string }[]) => jobs.map((job) => job.id);

  test('3 drafts and 2 agent jobs that succeeded: submit 3, run again 2, delete 5, cancel none', () => {
    const selected = [
      listItem('d1', { status: 'draft' }),
      listItem('s1', { status: 'succeeded', builtin_agent: 'tobin' }),
      listItem('d2', { status: 'draft' }),
      listItem('s2', { status: 'succeeded', builtin_agent: 'tavelo' }),
      listItem('d3', { status: 'draft' }),
    ];
    const plan = bulkPlan(selected, false);
    expect(ids(plan.eligible.submit)).toEqual(['d1', 'd2', 'd3']);
    expect(ids(plan.eligible.rerun)).toEqual(['s1', 's2']);
    expect(ids(plan.eligible.delete)).toEqual(['d1', 's1', 'd2', 's2', 'd3']);
    expect(plan.eligible.cancel).toEqual([]);
    expect(plan.kept).toEqual([]);
  });

  test('a finished custom task runs again only for an administrator', () => {
    const custom = [listItem('c', { status: 'failed', builtin_agent: null })];
    expect(bulkPlan(custom, false).eligible.rerun).toEqual([]);
    expect(ids(bulkPlan(custom, true).eligible.rerun)).toEqual(['c']);
  });

  test('a root whose version is at work is kept from a delete; active roots are cancelled', () => {
    const selected = [
      listItem('f', { status: 'succeeded' }),
      listItem('w', { status: 'succeeded' }, ['running']),
      listItem('q', { status: 'queued' }),
    ];
    const plan = bulkPlan(selected, false);
    expect(ids(plan.eligible.delete)).toEqual(['f']);
    expect(ids(plan.kept)).toEqual(['w']);
    expect(ids(plan.eligible.cancel)).toEqual(['q']);
  });
});

describe('runOneByOne', () => {
  test('goes on after a failure, one item at a time, and keeps the first error', async () => {
    const order: string[] = [];
    let running = 0;
    const outcome = await runOneByOne(['a', 'b', 'c', 'd'], async (item) => {
      running += 1;
      expect(running).toBe(1);
      order.push(item);
      await new Promise((resolve) => setTimeout(resolve, 1));
      running -= 1;
      if (item === 'b') throw new Error('b refused');
      if (item === 'd') throw new Error('d refused');
    });
    expect(order).toEqual(['a', 'b', 'c', 'd']);
    expect(outcome.done).toBe(2);
    expect((outcome.error as Error).message).toBe('b refused');
  });

  test('every item through: no error; nothing to do: nothing done', async () => {
    expect(await runOneByOne([1, 2], async () => {})).toEqual({ done: 2 });
    expect(await runOneByOne([], async () => {})).toEqual({ done: 0 });
  });
});
