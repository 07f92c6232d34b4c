import { useRef, useState, type SetStateAction } from 'react';
import { useTranslation } from 'react-i18next';
import { showErrorToast, showNoticeToast, showSuccessToast } from '../ui/toast';
import { isPricingConflict } from '../quote';
import type { Rebased } from './workingRebase';

/**
 * An editing panel's working copy of stored settings, and what its save did to it.
 *
 * `stored` is the part of the settings the panel edits and `contentOf` its text form (what tells
 * a change of it from a refetch that answers the same). When it changes (another user's change, an
 * approved suggestion), a copy without edits of its own follows it; a copy with edits keeps them
 * and is marked stale, so that nothing typed is lost without a word. Its save is then still based
 * on what it was made from and meets the compare-and-set conflict, unless it is saved anyway:
 * then the user's own edits are carried over onto what is stored now (`rebase`) and only they are
 * written. After a save the copy is carried over onto what was stored in the same way.
 */
export interface WorkingCopy<S, W> {
  /** The stored value the working copy was made from: what the copy counts as changed against, and the base its save is compared with. */
  basis: S;
  working: W;
  setWorking: (next: SetStateAction<W>) => void;
  /** Counts the resets of the working copy; inputs keyed by it show the reset values. */
  generation: number;
  /** The working copy holds edits of its own. */
  dirty: boolean;
  /** The stored value changed underneath the edits: they are kept; Discard takes the stored value, a save made anyway writes over it. */
  stale: boolean;
  discard: () => void;
}

interface State<S, W> {
  content: string;
  basis: S;
  /** The working copy as it was made from `basis`. */
  start: W;
  working: W;
  generation: number;
  stale: boolean;
}

export function useWorkingCopy<S, W>(
  stored: S,
  contentOf: (stored: S) => string,
  toWorking: (stored: S) => W,
  differs: (a: W, b: W) => boolean,
  rebase: (from: W, working: W, onto: W) => Rebased<W>,
) {
  const content = contentOf(stored);
  const fresh = (generation: number): State<S, W> => {
    const start = toWorking(stored);
    return { content, basis: stored, start, working: start, generation, stale: false };
  };
  const [state, setState] = useState<State<S, W>>(() => fresh(0));
  let current = state;
  const edited = differs(state.working, state.start);
  if (state.content !== content || (state.stale && !edited)) {
    // Edits that the new stored value already holds (another user made the same change) are no edits.
    const keep = edited && differs(state.working, toWorking(stored));
    current = keep ? { ...state, content, stale: true } : fresh(state.generation + 1);
    setState(current);
  }
  // What the save reads once its answer is in: the copy as the user left it by then.
  const latest = useRef(current);
  latest.current = current;

  const copy: WorkingCopy<S, W> = {
    basis: current.basis,
    working: current.working,
    setWorking: (next) =>
      setState((previous) => ({ ...previous, working: typeof next === 'function' ? (next as (value: W) => W)(previous.working) : next })),
    generation: current.generation,
    dirty: differs(current.working, current.start),
    stale: current.stale,
    discard: () => setState((previous) => fresh(previous.generation + 1)),
  };
  /** The copy's edits carried over onto `next`, which becomes what the copy is based on. */
  const movedOnto = (previous: State<S, W>, from: W, next: S): State<S, W> => {
    const { start, working } = rebase(from, previous.working, toWorking(next));
    return { ...previous, content: contentOf(next), basis: next, start, working, stale: false };
  };
  return {
    copy,
    /** The copy as it stands, to be written. */
    current: () => latest.current,
    /**
     * The user's edits carried over onto `now` (what is stored now, another user's change in it),
     * to be saved anyway: only what the user changed is written over that change.
     */
    rebasedOnto: (now: S): W => {
      const next = movedOnto(latest.current, latest.current.start, now);
      latest.current = next;
      setState(next);
      return next.working;
    },
    /**
     * The save of `sent` went through and `written` is stored now: the copy is based on it, and
     * what was typed while the save was under way is kept on top of it. Everything else shows
     * what was stored, so a value the save did not write (another user's) is no edit.
     */
    saved: (written: S, sent: W) => setState((previous) => movedOnto(previous, sent, written)),
    /** The save was refused for a change meanwhile: the edits stay, marked as meeting it. */
    refused: () => setState((previous) => ({ ...previous, stale: true })),
  };
}

/**
 * A panel's save: `send` writes the working copy (based on what it was made from or, saved
 * anyway, carried over onto the stored value as it is now) and answers what is stored then and
 * the copy it wrote. Success and a
 * change meanwhile are told; the working copy keeps every edit made while the save was under
 * way, and every edit the refusal met.
 */
export function usePanelSave<S, W, A extends unknown[]>(
  outcome: { saved: (written: S, sent: W) => void; refused: () => void },
  send: (...args: A) => Promise<{ written: S; sent: W }>,
) {
  const { t } = useTranslation();
  const [busy, setBusy] = useState(false);
  const save = async (...args: A) => {
    setBusy(true);
    try {
      const { written, sent } = await send(...args);
      outcome.saved(written, sent);
      showSuccessToast(t('settings.saved'));
    } catch (error) {
      if (isPricingConflict(error)) {
        outcome.refused();
        showNoticeToast('warning', t('common.error'), t('org.editsKept'));
      } else {
        showErrorToast(t('common.error'), error);
      }
    } finally {
      setBusy(false);
    }
  };
  return { busy, save };
}
