import { describe, expect, test } from 'vitest';
import { jobRow } from '../../tests/jobFixtures';
import { compareCandidates } from '../compare';
import type { Job } from '../data/records';
import { canCompare, comparedPair, pickForSide, readRevisionParam, shownVersionOf, startCompare } from './taskView';

const root = jobRow('r0', { builtin_agent: 'tavelo', status: 'succeeded' });
const version = (n: number, fields: Partial<Job> = {}) =>
  jobRow(`r${n}`, { revision_of: 'r0', revision_no: n, revision_kind: 'manual', base_job_id: n === 1 ? 'r0' : `r${n - 1}`, status: 'succeeded', ...fields });
const params = (query: string) => new URLSearchParams(query);

describe('readRevisionParam', () => {
  test.each([
    ['v=0', 0],
    ['v=7', 7],
    ['v=0042', 42],
    ['v=999999999', 999_999_999],
    // Ten digits, signs, blanks, other digits and other forms count as absent.
    ['v=1234567890', null],
    ['v=-1', null],
    ['v=+1', null],
    ['v=%201', null],
    ['v=1e3', null],
    ['v=1.0', null],
    ['v=%D9%A3', null],
    ['v=', null],
    ['', null],
  ])('%s gives %s', (query, n) => {
    expect(readRevisionParam(params(query))).toBe(n);
  });

  test('reads the compare key the same way', () => {
    expect(readRevisionParam(params('v=1&compare=03'), 'compare')).toBe(3);
  });
});

describe('the shown version', () => {
  // R2 is current; R1 is being edited in some cases.
  const versions = [version(1), version(2), version(42, { status: 'failed' })];
  const task = { ...root, current_version_id: 'r2' };
  test.each([
    ['v names the root', 'v=0', null, 'r0'],
    ['v with leading zeros', 'v=0042', null, 'r42'],
    ['v of ten digits is ignored', 'v=1234567890', null, 'r2'],
    ['v of no version falls back to the current one', 'v=9', null, 'r2'],
    ['no v: the version being edited', '', 'r1', 'r1'],
    ['v wins over the version being edited', 'v=42', 'r1', 'r42'],
    ['an edited id that is gone: the current version', '', 'gone', 'r2'],
    ['nothing: the current version', '', null, 'r2'],
  ])('%s', (_, query, editing, shown) => {
    expect(shownVersionOf(task, versions, params(query), editing).id).toBe(shown);
  });
});

describe('comparing', () => {
  // R0 and R1 succeeded, R2 failed, R3 succeeded from R1.
  const versions = [version(1), version(2, { status: 'failed' }), version(3, { base_job_id: 'r1' })];
  const candidates = compareCandidates(root, versions);
  const byId = (id: string) => [root, ...versions].find((row) => row.id === id)!;

  test('candidates are the root and the versions that succeeded; a failed version cannot compare', () => {
    expect(candidates.map((row) => row.id)).toEqual(['r0', 'r1', 'r3']);
    expect(canCompare(candidates, byId('r1'))).toBe(true);
    expect(canCompare(candidates, byId('r2'))).toBe(false);
    // A failed root is still a candidate, but alone it has no partner.
    expect(canCompare(compareCandidates({ ...root, status: 'failed' }, []), root)).toBe(false);
  });

  test('starting from R3 compares it with its base R1; from the root with R1', () => {
    expect(startCompare(byId('r3'), candidates)).toEqual({ v: 3, compare: 1 });
    expect(startCompare(root, candidates)).toEqual({ v: 0, compare: 1 });
  });

  test.each([
    ['R3 shown against R1: the newer side shows', 'r3', 1, null, { older: 'r1', newer: 'r3', showing: 'newer', bar: { shown: 'r3', against: 'r1' } }],
    ['R1 shown against R3: the pair is the same', 'r1', 3, null, { older: 'r1', newer: 'r3', showing: 'newer', bar: { shown: 'r3', against: 'r1' } }],
    ['a swap of this pair shows the older side', 'r1', 3, 'r1:r3', { older: 'r1', newer: 'r3', showing: 'older', bar: { shown: 'r1', against: 'r3' } }],
    ['a swap of another pair does not count', 'r3', 0, 'r1:r3', { older: 'r0', newer: 'r3', showing: 'newer', bar: { shown: 'r3', against: 'r0' } }],
  ])('%s', (_, shown, compare, swapped, expected) => {
    const pair = comparedPair(candidates, byId(shown), compare, swapped)!;
    expect({ older: pair.older.id, newer: pair.newer.id, showing: pair.showing, bar: pair.bar }).toEqual(expected);
    expect([pair.first.id, pair.second.id]).toEqual([shown, `r${compare}`]);
  });

  test.each([
    ['no compare key', 'r3', null],
    ['the shown version itself', 'r3', 3],
    ['a version that failed', 'r3', 2],
    ['a number no version has', 'r3', 9],
    ['while a version that failed is shown', 'r2', 1],
  ])('no compare: %s', (_, shown, compare) => {
    expect(comparedPair(candidates, byId(shown), compare, null)).toBeNull();
  });

  test.each([
    // The pair is R1 (first, shown) and R3 (second).
    ['first side picks the second side’s version: the sides swap', 'first', 3, { v: 3, compare: 1 }],
    ['first side picks another', 'first', 0, { v: 0, compare: 3 }],
    ['second side picks the first side’s version: the sides swap', 'second', 1, { v: 3, compare: 1 }],
    ['second side picks another', 'second', 0, { v: 1, compare: 0 }],
  ] as const)('%s', (_, side, n, keys) => {
    expect(pickForSide({ first: byId('r1'), second: byId('r3') }, side, n)).toEqual(keys);
  });
});
