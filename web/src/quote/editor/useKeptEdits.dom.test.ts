import { act, renderHook } from '@testing-library/react';
import { afterEach, describe, expect, onTestFinished, test } from 'vitest';
import { fixtureDoc, quoteEngine } from '../../../tests/quoteEngine';
import type { Job } from '../../data/records';
import { docFromQuote } from '../documents';
import { previewQuotation } from '../engine';
import { setPath } from '../paths';
import { readKept } from './keptEdits';
import type { RevisionSave } from './revisionSave';
import { EditorSession, type SessionServices } from './session';
import { takeUpKept, useKeepEdits } from './useKeptEdits';

afterEach(() => localStorage.clear());

const place = { user: 'u1', task: 't1' };
const version = (id: string, revision_no: number) => ({ id, revision_no }) as Job;
const R2 = version('v2', 2);

function open() {
  const quote = previewQuotation(quoteEngine, fixtureDoc('pricing-golden.json'), 'QT-1', '2025-03-01', 'en', false).quote!;
  const session = new EditorSession({ engine: quoteEngine, saved: docFromQuote(quote), number: 'QT-1', locale: 'en' }, {} as SessionServices, 'QT-1-R3', '2025-03-01');
  const save = { leaving: false } as RevisionSave;
  return { session, save };
}

/** After the frame that shows a change, when the change is written. */
const afterFrame = () => act(() => new Promise<void>((resolve) => requestAnimationFrame(() => setTimeout(resolve, 0))));

const edited = (session: EditorSession, quantity: number) => {
  const doc = structuredClone(session.current);
  setPath(doc, 'draft.items.0.quantity', quantity);
  return doc;
};

describe('the working document kept against a crash', () => {
  test('is kept at every edit with its version, taken out when the edits are undone, and taken up by the next page', async () => {
    const { session, save } = open();
    renderHook(() => useKeepEdits(session, save, place, R2, false));
    expect(readKept(place)).toBeNull();
    act(() => session.takeUp(edited(session, 7)));
    // Written after the frame that shows the edit.
    expect(readKept(place)).toBeNull();
    await afterFrame();
    expect(readKept(place)).toMatchObject({ version: 'v2', revision: 2, doc: { draft: { items: [{ quantity: 7 }] } } });
    // With the version as it was opened, which the edits are changes against once another version is edited.
    expect(readKept(place)!.base).toEqual(session.saved);
    act(() => session.undo());
    await afterFrame();
    expect(readKept(place)).toBeNull();
    act(() => session.redo());
    await afterFrame();

    // The page died; the next one opens the same version.
    const next = open();
    expect(takeUpKept(next.session, place, R2)).toEqual({ kind: 'restored' });
    expect(next.session.current.draft.items![0]!.quantity).toBe(7);
    expect([...next.session.changes()]).toEqual([...session.changes()]);
    // An undo goes back to the saved version.
    next.session.undo();
    expect(next.session.changes().size).toBe(0);
  });

  test('made on another version waits for the user and is not written over meanwhile', async () => {
    const { session, save } = open();
    const { unmount } = renderHook(() => useKeepEdits(session, save, place, R2, false));
    act(() => session.takeUp(edited(session, 7)));
    // The page is left before the frame: what waits is written then.
    act(() => window.dispatchEvent(new Event('pagehide')));
    expect(readKept(place)).toMatchObject({ version: 'v2', doc: { draft: { items: [{ quantity: 7 }] } } });
    unmount();

    const next = open();
    const R3 = version('v3', 3);
    const offer = takeUpKept(next.session, place, R3);
    expect(offer).toMatchObject({ kind: 'moved', kept: { version: 'v2', revision: 2 } });
    expect(next.session.changes().size).toBe(0);
    const { rerender } = renderHook(({ paused }) => useKeepEdits(next.session, next.save, place, R3, paused), { initialProps: { paused: true } });
    act(() => next.session.takeUp(edited(next.session, 9)));
    await afterFrame();
    expect(readKept(place)?.version).toBe('v2');
    // Once the user chose, the editor keeps what it has.
    rerender({ paused: false });
    expect(readKept(place)).toMatchObject({ version: 'v3', doc: { draft: { items: [{ quantity: 9 }] } } });
  });

  /** Makes the window hidden (minimised, or covered) until the test ends, as a browser tells it. */
  const hideWindow = () => {
    Object.defineProperty(document, 'hidden', { configurable: true, get: () => true });
    onTestFinished(() => void delete (document as { hidden?: boolean }).hidden);
  };
  test.each([
    ['the editor goes', (leave: () => void) => leave()],
    ['the window is hidden', () => {
      hideWindow();
      document.dispatchEvent(new Event('visibilitychange'));
    }],
  ])('waiting for its frame when %s, is written then', (_when, happen) => {
    const { session, save } = open();
    const { unmount } = renderHook(() => useKeepEdits(session, save, place, R2, false));
    act(() => session.takeUp(edited(session, 7)));
    act(() => happen(unmount));
    expect(readKept(place)).toMatchObject({ version: 'v2', doc: { draft: { items: [{ quantity: 7 }] } } });
  });

  test('made in a hidden window, which draws no frame, is written at once', () => {
    const { session, save } = open();
    renderHook(() => useKeepEdits(session, save, place, R2, false));
    hideWindow();
    act(() => session.takeUp(edited(session, 7)));
    expect(readKept(place)).toMatchObject({ version: 'v2', doc: { draft: { items: [{ quantity: 7 }] } } });
  });

  test('is not written again once the edits were saved or discarded', async () => {
    const { session, save } = open();
    const { unmount } = renderHook(() => useKeepEdits(session, save, place, R2, false));
    act(() => session.takeUp(edited(session, 7)));
    save.leaving = true;
    await afterFrame();
    unmount();
    expect(readKept(place)).toBeNull();
  });

  test.each([
    ['not JSON', '{'],
    ['no document', JSON.stringify({ version: 'v2', revision: 2 })],
    ['a draft that is no object', JSON.stringify({ version: 'v2', revision: 2, doc: { draft: [] } })],
    ['a base that is no document', JSON.stringify({ version: 'v2', revision: 2, doc: { draft: {} }, base: { draft: 'R2' } })],
  ])('that cannot be read (%s) is none', (_what, raw) => {
    localStorage.setItem('corvane-quote-kept:u1:t1', raw);
    expect(takeUpKept(open().session, place, R2)).toBeNull();
  });
});
