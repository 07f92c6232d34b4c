import { describe, expect, test } from 'vitest';
import { pickCompareVersion } from './pickCompareVersion';

// R0 root; R1 from R0; R2 from R1; R3 from R1; R5 from a version that is gone.
const row = (n: number, base: number | null) => ({ id: `r${n}`, revision_no: n === 0 ? null : n, base_job_id: base === null ? null : `r${base}` });
const all = [row(0, null), row(1, 0), row(2, 1), row(3, 1), row(5, 4)];
const pick = (n: number, among = all) => pickCompareVersion(all.find((r) => r.id === `r${n}`)!, among)?.id ?? null;

describe('pickCompareVersion', () => {
  test.each([
    ['its base, though a nearer older one exists', 3, all, 'r1'],
    ['the nearest older one when the base is not a candidate', 5, all, 'r3'],
    ['the nearest older one when the base is left out', 2, all.filter((r) => r.id !== 'r1'), 'r0'],
    ['the nearest newer one for the root', 0, all, 'r1'],
    ['the nearest newer one when none is older', 0, [row(0, null), row(5, 4), row(3, 1)], 'r3'],
    ['none when it is alone', 2, [row(2, 1)], null],
    ['none among no versions', 2, [], null],
  ])('%s', (_, n, among, expected) => {
    expect(pick(n, among)).toBe(expected);
  });
});
