import { useEffect, useRef, type RefObject } from 'react';
import { isActiveJob } from '../data/jobModel';
import type { Job } from '../data/records';

/** What the user does that says they are reading or writing somewhere on the page. */
const USER_MOVES = ['wheel', 'touchmove', 'keydown'] as const;

/**
 * While the shown version runs, its timeline follows the run down the page; when it finishes,
 * the result takes the timeline's place and the page goes back to its top, so that the header
 * (back arrow, title and the status that just changed) shows above the result, as it does on a
 * page opened after the finish. Not when the user has scrolled or typed while it ran: the page
 * then stays where they are (a review panel lower down, say).
 */
export function useTopOnFinish({ id, status }: Pick<Job, 'id' | 'status'>, page: RefObject<HTMLElement | null>): void {
  const active = isActiveJob({ status });
  const last = useRef({ id, active });
  const moved = useRef(false);
  useEffect(() => {
    if (!active) return;
    moved.current = false;
    const move = () => void (moved.current = true);
    for (const event of USER_MOVES) window.addEventListener(event, move, { capture: true, passive: true });
    return () => {
      for (const event of USER_MOVES) window.removeEventListener(event, move, { capture: true });
    };
  }, [id, active]);
  useEffect(() => {
    const was = last.current;
    last.current = { id, active };
    if (was.id === id && was.active && !active && !moved.current) page.current?.scrollIntoView?.({ block: 'start' });
  }, [id, active, page]);
}
