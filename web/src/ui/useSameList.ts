// React compares a dependency list only up to the shorter of two lengths, so a list that grows
// with the same beginning counts as unchanged (and the framework warns). A list whose length
// follows the data (one entry per version, per file) goes into a dependency list through this
// hook: one item, which changes exactly when the length or any item does.
import { useLayoutEffect, useRef } from 'react';

const sameItems = <T>(a: readonly T[], b: readonly T[]) => a.length === b.length && a.every((item, i) => Object.is(item, b[i]));

/** The same array for as long as the items keep their length and are each the same (`Object.is`). */
export function useSameList<T>(items: readonly T[]): readonly T[] {
  // The list of the last committed render, kept once that render is committed: a render React
  // throws away (a suspended or interrupted one) leaves it as it was.
  const committed = useRef(items);
  const answer = sameItems(committed.current, items) ? committed.current : items;
  useLayoutEffect(() => {
    committed.current = answer;
  });
  return answer;
}
