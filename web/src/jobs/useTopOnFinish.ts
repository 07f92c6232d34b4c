import { useEffect, useRef, type RefObject } from 'react';
import { isActiveJob } from '../data/jobModel';
import type { Job } from '../data/records';

/**
 * While the shown version runs, its timeline follows the run down the page; when it finishes,
 * the result takes the timeline's place and the page goes back to its top, so that the header
 * (back arrow, title and the status that just changed) shows above the result, as it does on a
 * page opened after the finish.
 */
export function useTopOnFinish({ id, status }: Pick<Job, 'id' | 'status'>, page: RefObject<HTMLElement | null>): void {
  const last = useRef({ id, active: isActiveJob({ status }) });
  useEffect(() => {
    const active = isActiveJob({ status });
    const was = last.current;
    last.current = { id, active };
    if (was.id === id && was.active && !active) page.current?.scrollIntoView?.({ block: 'start' });
  }, [id, status, page]);
}
