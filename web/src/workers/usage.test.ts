import { describe, expect, test } from 'vitest';
import type { Worker } from '../data/records';
import { accountLine, barValue, shownEngines, topLimit, usageTone } from './usage';

describe('usageTone and the bar', () => {
  test.each([
    [0, 'default', 0],
    [79.6, 'default', 79.6],
    [80, 'warning', 80],
    [99.9, 'warning', 99.9],
    [100, 'error', 100],
    [120, 'error', 100],
  ] as const)('%d %% is %s, bar at %d', (percent, tone, bar) => {
    expect(usageTone(percent)).toBe(tone);
    expect(barValue(percent)).toBe(bar);
  });
});

const worker = (engines: string[], engineStatus: Worker['engine_status'] = {}) =>
  ({ id: 'w1', engines, engine_status: engineStatus }) as unknown as Worker;

describe('shownEngines', () => {
  test('signed-out engines go last, the order otherwise kept', () => {
    const out = { subscription: { kind: 'none' } };
    expect(shownEngines(worker(['a', 'b', 'c'], { a: out }))).toEqual(['b', 'c', 'a']);
  });

  test('only: that engine alone, when the worker lists it', () => {
    expect(shownEngines(worker(['a', 'b']), 'b')).toEqual(['b']);
    expect(shownEngines(worker(['a']), 'z')).toEqual([]);
  });
});

test('topLimit takes the highest share, the first of equals', () => {
  const limits = [
    { id: 'five_hour', used_percent: 40 },
    { id: 'weekly', used_percent: 70 },
    { id: 'weekly_model', used_percent: 70 },
  ];
  expect(topLimit(limits)?.id).toBe('weekly');
  expect(topLimit([])).toBeNull();
});

test.each([
  [{ email: 'a@x.test', organization: 'Works' }, 'a@x.test · Works'],
  [{ email: null, organization: 'Works' }, 'Works'],
  [{ email: '', organization: null }, ''],
  [undefined, ''],
])('accountLine(%j) is %j', (account, line) => {
  expect(accountLine(account)).toBe(line);
});
