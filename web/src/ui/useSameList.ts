// React compares a dependency list only up to the shorter of two lengths, so a list that grows
// with the same beginning counts as unchanged (and the framework warns). A list whose length
// follows the data (one entry per version, per file) goes into a dependency list through this
// hook: one item, which changes exactly when the length or any item does.
import { useRef } from 'react';

/** The same array for as long as the items keep their length and are each the same (`Object.is`). */
export function useSameList<T>(items: readonly T[]): readonly T[] {
  const kept = useRef(items);
  const previous = kept.current;
  if (previous.length !== items.length || items.some((item, i) => !Object.is(item, previous[i]))) kept.current = items;
  return kept.current;
}
