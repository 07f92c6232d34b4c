import { act, fireEvent, render } from '@testing-library/react';
import { useRef } from 'react';
import { describe, expect, test, vi } from 'vitest';
import type { Job } from '../data/records';
import { useTopOnFinish } from './useTopOnFinish';

function Page({ status }: { status: Job['status'] }) {
  const page = useRef<HTMLDivElement>(null);
  useTopOnFinish({ id: 'j1', status }, page);
  return (
    <div ref={page} id="page">
      <textarea id="review" />
    </div>
  );
}

describe('the page goes back to its top when the shown version finishes', () => {
  test.each<[string, (() => void) | null, boolean]>([
    ['untouched while it ran', null, true],
    ['after the user typed in the review panel', () => fireEvent.keyDown(document.getElementById('review')!, { key: 'a' }), false],
    ['after the user scrolled', () => fireEvent.wheel(window, { deltaY: 200 }), false],
  ])('%s', (_name, meanwhile, toTop) => {
    const scroll = vi.fn();
    HTMLElement.prototype.scrollIntoView = scroll;
    const { rerender } = render(<Page status="running" />);
    if (meanwhile) act(meanwhile);
    rerender(<Page status="succeeded" />);
    expect(scroll).toHaveBeenCalledTimes(toTop ? 1 : 0);
  });

  test('a run after a finish starts untouched again', () => {
    const scroll = vi.fn();
    HTMLElement.prototype.scrollIntoView = scroll;
    const { rerender } = render(<Page status="running" />);
    act(() => void fireEvent.wheel(window, { deltaY: 200 }));
    rerender(<Page status="failed" />);
    rerender(<Page status="queued" />);
    rerender(<Page status="succeeded" />);
    expect(scroll).toHaveBeenCalledTimes(1);
  });
});
