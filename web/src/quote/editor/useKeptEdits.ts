import { useEffect } from 'react';
import { afterPaint } from '../../ui/afterPaint';
import type { Job } from '../../data/records';
import type { Doc } from '../records';
import { dropKept, keepEdits, readKept, type KeptEdits, type KeptPlace } from './keptEdits';
import type { RevisionSave } from './revisionSave';
import type { EditorSession } from './session';
import type { KeptConflict } from './keptMerge';

/**
 * What the editor offers of edits kept from an earlier page: taken up already, or made on another
 * version (with, once Keep found them, the values both versions changed, for the user to choose).
 */
export type KeptOffer = { kind: 'restored' } | { kind: 'moved'; kept: KeptEdits; conflicts?: KeptConflict[] };

/**
 * Takes up the edits kept for the quotation when they were made on the version now edited; when
 * they were made on another one, they wait for the user to keep or drop them.
 */
export function takeUpKept(session: EditorSession, place: KeptPlace | null, version: Job): KeptOffer | null {
  const kept = place && readKept(place);
  if (!kept) return null;
  if (kept.version !== version.id) return { kind: 'moved', kept };
  session.takeUp(kept.doc);
  return { kind: 'restored' };
}

/**
 * Keeps the session's working document while it holds unsaved edits, at every change of it, and
 * takes it out when there are none or the edits were saved or discarded. Paused while kept edits
 * of another version wait for the user, so they are not written over. A change is written after
 * the frame that shows it: the text of a long quotation takes the page some milliseconds to write,
 * which the edit's own frame is spared. A hidden window draws no frames, so there, and when the
 * window is hidden or the page or the editor is left, what waits is written at once.
 */
export function useKeepEdits(session: EditorSession, save: RevisionSave, place: KeptPlace | null, version: Job, paused: boolean): void {
  const user = place?.user;
  const task = place?.task;
  useEffect(() => {
    if (!user || !task || paused) return;
    const at = { user, task };
    let written: Doc | null = null;
    const write = () => {
      if (save.leaving) return;
      const doc = session.current;
      if (doc === written) return;
      written = doc;
      // What storage refused must not leave older edits there to be offered as the latest.
      if (session.changes().size === 0 || !keepEdits(at, { version: version.id, revision: version.revision_no ?? 0, doc, base: session.saved }, session.reading.text)) dropKept(at);
    };
    let cancel: (() => void) | undefined;
    const later = () => {
      if (document.hidden) return now();
      cancel ??= afterPaint(window, () => {
        cancel = undefined;
        write();
      });
    };
    const now = () => {
      cancel?.();
      cancel = undefined;
      write();
    };
    const hidden = () => document.hidden && now();
    write();
    const unsubscribe = session.subscribe(later);
    window.addEventListener('pagehide', now);
    document.addEventListener('visibilitychange', hidden);
    return () => {
      unsubscribe();
      window.removeEventListener('pagehide', now);
      document.removeEventListener('visibilitychange', hidden);
      now();
    };
  }, [session, save, user, task, version, paused]);
}
