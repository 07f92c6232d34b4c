import { act, render, screen } from '@testing-library/react';
import { useLayoutEffect } from 'react';
import { afterEach, describe, expect, test, vi } from 'vitest';
import type { EditorSession } from './session';
import { SheetsBoundary } from './SheetsBoundary';

afterEach(() => vi.restoreAllMocks());

/** Stands for the session: its version moves on at every change, as the session's does. */
function fakeSession() {
  let version = 0;
  return {
    session: { dropEverything: vi.fn(() => (version += 1)), getVersion: () => version } as unknown as EditorSession,
    edit: () => (version += 1),
  };
}

/** A sheet whose mount fails as long as `fails` says so, in a layout effect as a bad patch does. */
function Sheet({ fails }: { fails: () => boolean }) {
  useLayoutEffect(() => {
    if (fails()) throw new TypeError("Cannot read properties of undefined (reading 'el')");
  });
  return <p>sheet</p>;
}

describe('a failure on the sheets', () => {
  test('is reported once and the sheets are mounted afresh, with what was open closed', () => {
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
    const { session } = fakeSession();
    const report = vi.fn();
    let failures = 1;
    render(
      <SheetsBoundary session={session} report={report}>
        <Sheet fails={() => failures-- > 0} />
      </SheetsBoundary>,
    );
    expect(screen.getByText('sheet')).toBeTruthy();
    expect(report).toHaveBeenCalledTimes(1);
    expect(report.mock.calls[0]![0]).toContain("reading 'el'");
    expect(session.dropEverything).toHaveBeenCalled();
  });

  test('that comes back before anything changed waits for the user; trying again mounts anew', () => {
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
    const { session } = fakeSession();
    let broken = true;
    render(
      <SheetsBoundary session={session} report={() => undefined}>
        <Sheet fails={() => broken} />
      </SheetsBoundary>,
    );
    expect(document.getElementById('quote-editor-sheet-failed')).not.toBeNull();
    broken = false;
    act(() => document.getElementById('qe-sheet-retry')!.click());
    expect(screen.getByText('sheet')).toBeTruthy();
  });

  test('that comes back after an edit is mounted afresh again', () => {
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
    const { session, edit } = fakeSession();
    const report = vi.fn();
    let failures = 1;
    const { rerender } = render(
      <SheetsBoundary session={session} report={report}>
        <Sheet key="a" fails={() => failures-- > 0} />
      </SheetsBoundary>,
    );
    edit();
    failures = 1;
    rerender(
      <SheetsBoundary session={session} report={report}>
        <Sheet key="b" fails={() => failures-- > 0} />
      </SheetsBoundary>,
    );
    expect(screen.getByText('sheet')).toBeTruthy();
    expect(report).toHaveBeenCalledTimes(2);
  });
});
