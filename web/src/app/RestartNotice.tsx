// After the window's page died (a crash, a kill for its memory) the host loads it again with a
// mark in its address; the new page tells the user once and takes the mark out of the address.
import { useAtomValue } from 'jotai';
import { useEffect } from 'react';
import { useTranslation } from 'react-i18next';
// The notice starts with the page: it takes the kept edits' small module alone, not the
// quotation feature's index.
import { hasKeptEdits } from '../quote/editor/keptEdits';
import { userIdAtom } from '../state/session';
import { showToast } from '../ui/kit';

/** The query parameter the host adds; its value means nothing. */
export const RESTARTED_MARK = 'restarted';

/** True once for a page the host restarted; the mark leaves the address (route and all else kept). */
export function takeRestartMark(): boolean {
  const url = new URL(window.location.href);
  if (!url.searchParams.has(RESTARTED_MARK)) return false;
  url.searchParams.delete(RESTARTED_MARK);
  window.history.replaceState(window.history.state, '', `${url.pathname}${url.search}${url.hash}`);
  return true;
}

/**
 * Shows the notice of a restart, kept until the user closes it; renders nothing. The quotation
 * editor keeps its unsaved edits against a crash, and the notice says so when it did.
 */
export function RestartNotice() {
  const { t } = useTranslation();
  const user = useAtomValue(userIdAtom);
  useEffect(() => {
    if (takeRestartMark()) void showToast({ type: 'warning', message: t(hasKeptEdits(user) ? 'restart.noticeKept' : 'restart.notice'), autoClose: false });
  }, [t, user]);
  return null;
}
