// Paged reads that never skip or repeat a row, and id lists cut to the size a filter takes.

/** Rows per request of a paged read, and entries per storage list request. */
export const PAGE_SIZE = 1000;
/** Ids per "in" filter. */
export const ID_CHUNK = 100;

/** The items in consecutive slices of n (the last one shorter). */
export function chunk<T>(items: readonly T[], n: number): T[][] {
  const slices: T[][] = [];
  for (let i = 0; i < items.length; i += n) slices.push(items.slice(i, i + n));
  return slices;
}

/** One ranged query's answer, as the client library gives it. */
export interface PageAnswer<T> {
  data: T[] | null;
  error: unknown;
}

/**
 * Every row of a ranged query, page by page. The request must order by a key that is unique
 * over the rows it selects, or consecutive pages may skip or repeat rows. The first error a
 * page reports is thrown as it came.
 */
export async function fetchAllPages<T>(request: (from: number, to: number) => PromiseLike<PageAnswer<T>>): Promise<T[]> {
  const rows: T[] = [];
  for (let from = 0; ; from += PAGE_SIZE) {
    const { data, error } = await request(from, from + PAGE_SIZE - 1);
    if (error) throw error;
    if (!data || data.length === 0) break;
    rows.push(...data);
    if (data.length < PAGE_SIZE) break;
  }
  return rows;
}
