import { describe, expect, it } from 'vitest';
import { chunk, fetchAllPages, PAGE_SIZE } from './paging';

/** A table of n numbered rows served in ranges, counting the requests. */
function table(n: number, failOnPage?: number) {
  const ranges: [number, number][] = [];
  const request = async (from: number, to: number) => {
    ranges.push([from, to]);
    if (failOnPage === ranges.length) return { data: null, error: { message: 'page failed', code: 'XX000' } };
    return { data: Array.from({ length: Math.max(0, Math.min(to, n - 1) - from + 1) }, (_, i) => from + i), error: null };
  };
  return { request, ranges };
}

describe('fetchAllPages', () => {
  it.each([
    [0, 1],
    [999, 1],
    [1000, 2],
    [1001, 2],
    [2500, 3],
  ])('reads %i rows in %i request(s), each row once and in order', async (n, requests) => {
    const { request, ranges } = table(n);
    const rows = await fetchAllPages(request);
    expect(ranges).toHaveLength(requests);
    expect(ranges.map(([from, to]) => to - from + 1)).toEqual(Array(requests).fill(PAGE_SIZE));
    expect(rows).toEqual(Array.from({ length: n }, (_, i) => i));
  });

  it('throws the error of page 2 as it came', async () => {
    const { request } = table(2500, 2);
    await expect(fetchAllPages(request)).rejects.toEqual({ message: 'page failed', code: 'XX000' });
  });
});

it('chunk cuts a list into slices with a shorter last one', () => {
  expect(chunk([1, 2, 3, 4, 5], 2)).toEqual([[1, 2], [3, 4], [5]]);
  expect(chunk([], 100)).toEqual([]);
});
