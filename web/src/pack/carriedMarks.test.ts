// Carry-over of checks down a chain of versions, and the chain itself.
import { describe, expect, it } from 'vitest';
import type { JobStatus } from '../data/records';
import { carriedMarks, succeededBaseChain, type MarkVersion } from './carriedMarks';

type Mark = boolean | null;
interface Step {
  mark?: Mark;
  /** Parts the version named or declared; undefined while its scope is not read. */
  scope?: string[] | 'unknown';
  entry?: string;
  flat?: string | 'missing';
}

/** R(n) … R1: the first step is the shown version, the last the farthest base. */
function run(steps: Step[], options: { flatUnknown?: boolean } = {}) {
  const versions: MarkVersion[] = steps.map((step, i) => ({
    id: `v${i}`,
    no: steps.length - i,
    marks: step.mark === undefined ? new Map() : new Map([['P', { checked: step.mark, checked_at: step.mark ? `2026-01-0${steps.length - i}T08:00:00Z` : null }]]),
  }));
  const at = (v: MarkVersion) => steps[versions.indexOf(v)]!;
  const asked: string[] = [];
  const result = carriedMarks(
    versions[0]!,
    versions.slice(1),
    (v) => (at(v).scope === 'unknown' ? undefined : new Set(at(v).scope ?? [])),
    (n, o) => (at(n).entry ?? 'e') === (at(o).entry ?? 'e'),
    (n, o) => {
      asked.push(`${n.id}>${o.id}`);
      if (options.flatUnknown) return undefined;
      const [a, b] = [at(n).flat ?? 'f', at(o).flat ?? 'f'];
      return a !== 'missing' && b !== 'missing' && a === b;
    },
  );
  return { carried: result.get('P') ?? null, asked };
}

describe('carriedMarks', () => {
  it.each<[string, Step[], number | null]>([
    ['R3 ← R2 ← R1, checked in R1 only, all equal', [{}, {}, { mark: true }], 1],
    ['the nearest checked version wins', [{}, { mark: true }, { mark: true }], 2],
    ['an explicit false mark in R2 ends the walk', [{}, { mark: false }, { mark: true }], null],
    ['an own mark on the shown version is never replaced', [{ mark: false }, { mark: true }], null],
    ['R2 declares the part in its scope', [{}, { scope: ['P'] }, { mark: true }], null],
    ['the shown version named the part', [{ scope: ['P'] }, { mark: true }], null],
    ['a scope still being read', [{ scope: 'unknown' }, { mark: true }], null],
    ['the part entry changed on the way', [{}, { entry: 'x' }, { mark: true, entry: 'x' }], null],
    ['the flat differs by a byte between R3 and R2', [{ flat: 'a' }, { flat: 'b' }, { mark: true, flat: 'b' }], null],
    ['the flat is missing among R1\'s outputs', [{}, {}, { mark: true, flat: 'missing' }], null],
    ['nothing checked anywhere', [{}, {}, {}], null],
    ['no bases', [{}], null],
  ])('%s', (_name, steps, fromNo) => {
    expect(run(steps).carried?.fromNo ?? null).toBe(fromNo);
  });

  it('carries the check time, and compares flats only on a path that ends in a check', () => {
    expect(run([{}, {}, { mark: true }]).carried).toEqual({ fromNo: 1, at: '2026-01-01T08:00:00Z' });
    expect(run([{}, {}, {}]).asked).toEqual([]);
    expect(run([{}, { mark: false }, { mark: true }]).asked).toEqual([]);
    expect(run([{}, {}, { mark: true }], { flatUnknown: true }).carried).toBeNull();
  });
});

describe('succeededBaseChain', () => {
  const row = (id: string, base: string | null, status: JobStatus = 'succeeded') => ({ id, base_job_id: base, status });
  const byId = (rows: ReturnType<typeof row>[]) => new Map(rows.map((r) => [r.id, r]));

  it.each<[string, ReturnType<typeof row>[], string[]]>([
    ['nearest first', [row('r3', 'r2'), row('r2', 'r1'), row('r1', null)], ['r2', 'r1']],
    ['cut before a failed version', [row('r3', 'r2', 'succeeded'), row('r2', 'r1', 'failed'), row('r1', null)], []],
    ['cut below a failed base further down', [row('r3', 'r2'), row('r2', 'r1'), row('r1', 'r0', 'failed'), row('r0', null)], ['r2']],
    ['a base that is not among the versions', [row('r3', 'elsewhere')], []],
    ['at most ten bases', Array.from({ length: 13 }, (_, i) => row(`r${12 - i}`, i === 12 ? null : `r${11 - i}`)), Array.from({ length: 10 }, (_, i) => `r${11 - i}`)],
  ])('%s', (_name, rows, ids) => {
    expect(succeededBaseChain(rows[0]!, byId(rows)).map((r) => r.id)).toEqual(ids);
  });
});
