import { act, render, screen } from '@testing-library/react';
import { useState } from 'react';
import { afterEach, describe, expect, test, vi } from 'vitest';
import { ErrorBoundary } from './ErrorBoundary';

afterEach(() => vi.restoreAllMocks());

function Item({ id }: { id: string }) {
  if (id === 'bad') throw 'not an error object';
  return <p>item {id}</p>;
}

function Viewer({ withResetOn }: { withResetOn: boolean }) {
  const [id, setId] = useState('bad');
  return (
    <>
      <button onClick={() => setId('good')}>next</button>
      <ErrorBoundary
        resetOn={withResetOn ? id : undefined}
        fallback={(error, reset) => (
          <p>
            failed: {error.message} <button onClick={reset}>reset</button>
          </p>
        )}
      >
        <Item id={id} />
      </ErrorBoundary>
    </>
  );
}

describe('ErrorBoundary', () => {
  test('a thrown text becomes an error, is logged with the component stack, and the reset key clears it', () => {
    const log = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    render(<Viewer withResetOn />);
    expect(screen.getByText(/failed: not an error object/)).toBeTruthy();
    expect(log.mock.calls.some(([error, stack]) => error instanceof Error && String(stack).includes('Item'))).toBe(true);
    act(() => screen.getByText('next').click());
    expect(screen.getByText('item good')).toBeTruthy();
  });

  test('without a reset key only the fallback’s reset clears the error', () => {
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
    render(<Viewer withResetOn={false} />);
    act(() => screen.getByText('next').click());
    expect(screen.getByText(/failed/)).toBeTruthy();
    act(() => screen.getByText('reset').click());
    expect(screen.getByText('item good')).toBeTruthy();
  });
});
