import { act, render, screen } from '@testing-library/react';
import { afterEach, expect, test, vi } from 'vitest';
import { EditorBoundary } from './EditorBoundary';

afterEach(() => vi.restoreAllMocks());

/** A toolbar that fails as long as `fails` says so, counting its mounts. */
function Toolbar({ fails, mounts }: { fails: () => boolean; mounts: string[] }) {
  if (fails()) throw new TypeError("Cannot read properties of undefined (reading 'total')");
  mounts.push('mounted');
  return <p>toolbar</p>;
}

test("a failure outside the sheets stays in the editor's place, and Try again opens the editor afresh", () => {
  vi.spyOn(console, 'error').mockImplementation(() => undefined);
  let broken = true;
  const mounts: string[] = [];
  render(
    <main>
      <h1>job page</h1>
      <EditorBoundary>
        <Toolbar fails={() => broken} mounts={mounts} />
      </EditorBoundary>
    </main>,
  );
  // What is around the editor stays; the failure says what went wrong.
  expect(screen.getByText('job page')).toBeTruthy();
  expect(document.getElementById('quote-editor-failed')?.textContent).toContain("reading 'total'");
  expect(mounts).toEqual([]);

  broken = false;
  act(() => document.getElementById('qe-editor-retry')!.click());
  expect(document.getElementById('quote-editor-failed')).toBeNull();
  expect(screen.getByText('toolbar')).toBeTruthy();
});
