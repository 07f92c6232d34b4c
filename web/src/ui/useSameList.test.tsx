import { act, render } from '@testing-library/react';
import { Suspense, startTransition, useEffect, useState } from 'react';
import { expect, test } from 'vitest';
import { useSameList } from './useSameList';

const never = new Promise<never>(() => undefined);
function Waits({ on }: { on: boolean }): null {
  if (on) throw never;
  return null;
}

test('a render React throws away leaves the list the committed render answered', async () => {
  const answered: (readonly number[])[] = [];
  let update: (items: number[], slow: boolean) => void = () => undefined;
  function List() {
    const [state, setState] = useState({ items: [1, 2], slow: false });
    update = (items, slow) => setState({ items, slow });
    const same = useSameList(state.items);
    useEffect(() => void answered.push(same), [same]);
    return (
      <Suspense fallback={null}>
        <Waits on={state.slow} />
      </Suspense>
    );
  }
  render(<List />);
  const first = answered[0]!;
  // A longer list in a transition that suspends: rendered, never committed.
  await act(async () => startTransition(() => update([1, 2, 3], true)));
  // Then the same items again, in a new array: still the list first answered.
  await act(async () => update([1, 2], false));
  expect(answered).toEqual([first]);
});
